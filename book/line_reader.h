// Reading stored lines: block selection, line kinds, picture cells and the
// plain text of a line.
//
// Every read stays inside the image whatever its bytes hold: a position at
// or past the end of the selected block reads as a carriage return, so a
// walk stops at the end of its block as it does at the end of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "book/book_image.h"
#include "book/byte_table.h"
#include "book/line_codes.h"

namespace tome {

// The reader's working state: the book and its byte tables, the selected
// block, the kind of the line read last and the values of the last picture
// cell. The viewer keeps one in its state; it also supplies `lineCount` and
// `textAttr`.
struct LineReader {
  const BookImage* book = nullptr;     // set through SetBook, with the tables
  ByteTables tables;                   // what each byte of a text line stands for
  const uint8_t* lineBlock = nullptr;  // block A or block B
  uint16_t lineCount = 0;              // text lines of the book
  uint8_t textAttr = 0x07;             // attribute of plain picture cells

  bool escPicture = false, nulPicture = false, isPicture = false, literalLine = false;
  uint8_t cellAttr = 0, cellChar = 0, cellCount = 0, cellBytes = 0;

  // The byte at a position of the selected block; a carriage return past its end.
  uint8_t At(uint32_t pos) const { return pos < kBlockSize ? lineBlock[pos] : kCR; }
};

// Gives the reader a book: selects block A and builds the byte tables from the
// book's phrase table and hidden character. Call it again after changing
// either of them.
void SetBook(LineReader& r, const BookImage& book);
void ClearLineKind(LineReader& r);
uint8_t BlankControl(uint8_t c);

// The steps below run for every line drawn, searched or exported, so they
// are defined here, where the callers' compiler can inline them.

// The byte table for the line opened last: phrases expand unless the book has
// no phrase coding or the line is literal.
inline const ByteTable& LineTable(const LineReader& r) {
  return r.book->PhraseCoding() && !r.literalLine ? r.tables.phrased : r.tables.literal;
}

// Makes block A the selected block for lines up to splitLine, else block B.
inline void SelectBlock(LineReader& r, uint16_t line) {
  r.lineBlock = line <= r.book->SplitLine() ? r.book->blockA() : r.book->blockB();
}

// Selects the line's block and gives the offset of its first byte. Line 0
// and lines past the table (above 16,800) give the block's end, which reads
// as an empty line.
inline uint32_t LineStart(LineReader& r, uint16_t line) {
  SelectBlock(r, line);
  if (line == 0 || line > kLinesMax) return kBlockSize;
  return r.book->LineOffset(line);
}

// Records the kind of a line from its first byte after any literal marker:
// a coloured picture, a plain picture or text.
inline void SetLineKind(LineReader& r, uint8_t firstByte) {
  r.escPicture = firstByte == kColouredPicture;
  r.nulPicture = firstByte == kPlainPicture;
  r.isPicture = r.escPicture || r.nulPicture;
}

// Goes to a line and reads its kind: steps over a literal marker (with
// phrase coding; sets literalLine), records the picture kind from the next
// byte and steps over it. Gives the position of the line's first element;
// the screen-only marker and the link prefix are still in front of it.
inline uint32_t OpenLine(LineReader& r, uint16_t line) {
  uint32_t pos = LineStart(r, line);
  r.literalLine = r.book->PhraseCoding() && r.At(pos) == kLiteralMarker;
  if (r.literalLine) ++pos;
  SetLineKind(r, r.At(pos));
  if (r.isPicture) {
    ++pos;
    // A cell cut short by the carriage return keeps the values of the cell
    // before it; the first cell of a line has none, so it must not take
    // those of a line read earlier (the line would read differently
    // depending on what was read ahead of it).
    r.cellAttr = r.textAttr;
    r.cellChar = ' ';
    r.cellCount = 0;
  }
  return pos;
}

// Reads one picture cell at pos into cellAttr, cellChar, cellCount and
// cellBytes, and moves pos past it. Stops at a carriage return.
void ReadPictureCell(LineReader& r, uint32_t& pos);

// The plain text of a line, at most 255 characters: style codes dropped
// (keepCodes false) or kept. Sets the line-kind flags. A line above
// lineCount gives an empty text and clears them.
std::string ExtractLine(LineReader& r, uint16_t line, bool keepCodes);
// The same into a caller's buffer, which keeps its capacity between calls.
void ExtractLine(LineReader& r, uint16_t line, bool keepCodes, std::string& text);

// Removes trailing blanks (32 only).
void TrimRight(std::string& text);
// 0 unless the text begins with "[X"; else the position (from 1) of the
// first "]" at position 4 or later, or, when there is none, the text's
// length + 1 but at least 4.
int LinkPrefixLength(std::string_view text);

}  // namespace tome
