// What each byte of a stored text line stands for, looked up in one step:
// a table of 256 entries for the line decoder and the text window.
#pragma once

#include <array>
#include <cstdint>

namespace tome {

class BookImage;

// How the text window treats a byte.
enum class ByteKind : uint8_t {
  End,        // the carriage return: the line ends
  Style,      // an emphasis code: changes the colour, shows nothing
  Expansion,  // a tab or a phrase: `width` characters, `text`
  Hidden,     // the book's hidden character: shows nothing, takes no column
  Char,       // one character, `shown`
};

// One byte's entry: 16 bytes, so that an entry is found by a shift.
struct ByteEntry {
  char text[8] = {};           // what the plain text gets: a phrase, 8 blanks or the byte
  uint8_t textLength[2] = {};  // characters of `text` appended, style codes dropped / kept
  ByteKind kind = ByteKind::End;
  uint8_t width = 0;     // columns the byte takes in the text window
  char shown = 0;        // the character a Char shows (a form feed shows a blank)
  uint8_t emphasis = 0;  // a Style code's emphasis: 1, 2 or 3, 0 for plain text
  uint8_t unused[2] = {};
};
static_assert(sizeof(ByteEntry) == 16);

using ByteTable = std::array<ByteEntry, 256>;

// The two tables of a book: phrase codes read as plain bytes (a literal line,
// or a book without phrase coding) and phrase codes expanded.
struct ByteTables {
  ByteTable literal{};
  ByteTable phrased{};
};

// Builds both tables from the book's phrase table and hidden character. An
// entry of a default table is End, so a reader given no book reads every
// line as empty.
void BuildByteTables(const BookImage& book, ByteTables& tables);

}  // namespace tome
