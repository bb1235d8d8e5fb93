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

namespace tome {

constexpr uint8_t kCR = 13, kTab = 9, kFormFeed = 12, kLiteralMarker = 1;
constexpr uint8_t kColouredPicture = 27, kPlainPicture = 0;
constexpr uint8_t kContinuationMark = 175, kShiftMark = 174;

// Style codes: first emphasis on 6 / off 5, second 16 / 17, third 3 / 4.
constexpr uint8_t kEmph1On = 6, kEmph1Off = 5, kEmph2On = 16, kEmph2Off = 17, kEmph3On = 3,
                  kEmph3Off = 4;
bool IsPhraseCode(uint8_t c);  // 127..254
bool IsStyleCode(uint8_t c);   // 3, 4, 5, 6, 16, 17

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
// The byte table for the line opened last: phrases expand unless the book has
// no phrase coding or the line is literal.
const ByteTable& LineTable(const LineReader& r);

// Makes block A the selected block for lines up to splitLine, else block B.
void SelectBlock(LineReader& r, uint16_t line);
// Selects the line's block and gives the offset of its first byte. Line 0
// and lines past the table (above 16,800) give the block's end, which reads
// as an empty line.
uint32_t LineStart(LineReader& r, uint16_t line);
// Goes to a line and reads its kind: steps over a literal marker (with
// phrase coding; sets literalLine), records the picture kind from the next
// byte and steps over it. Gives the position of the line's first element;
// the screen-only marker and the link prefix are still in front of it.
uint32_t OpenLine(LineReader& r, uint16_t line);

void SetLineKind(LineReader& r, uint8_t firstByte);
void ClearLineKind(LineReader& r);
uint8_t BlankControl(uint8_t c);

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
