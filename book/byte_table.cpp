#include "book/byte_table.h"

#include <algorithm>
#include <cstring>

#include "book/book_image.h"
#include "book/line_reader.h"

namespace tome {

namespace {

constexpr int kTabWidth = 8;

// The entry of one byte; phrase codes expand when `phrases` is set. The
// order of the tests is the order in which the text window tells bytes apart:
// style codes, the tab, phrases, the hidden character, then characters.
ByteEntry MakeEntry(const BookImage& book, uint8_t c, bool phrases) {
  ByteEntry e;
  e.text[0] = static_cast<char>(c);
  e.textLength[0] = e.textLength[1] = 1;
  if (c == kCR) {
    e.kind = ByteKind::End;
    e.textLength[0] = e.textLength[1] = 0;
  } else if (IsStyleCode(c)) {
    e.kind = ByteKind::Style;
    e.textLength[0] = 0;
    e.emphasis = c == kEmph1On ? 1 : c == kEmph2On ? 2 : c == kEmph3On ? 3 : 0;
  } else if (c == kTab) {
    e.kind = ByteKind::Expansion;
    std::memset(e.text, ' ', kTabWidth);
    e.textLength[0] = e.textLength[1] = e.width = kTabWidth;
  } else if (phrases && IsPhraseCode(c)) {
    const std::string_view phrase = book.Phrase(c);
    e.kind = ByteKind::Expansion;
    e.text[0] = 0;
    std::copy(phrase.begin(), phrase.end(), e.text);
    e.textLength[0] = e.textLength[1] = e.width = static_cast<uint8_t>(phrase.size());
  } else if (c == book.HiddenChar()) {
    e.kind = ByteKind::Hidden;
  } else {
    e.kind = ByteKind::Char;
    e.width = 1;
    e.shown = c == kFormFeed ? ' ' : static_cast<char>(c);
  }
  return e;
}

}  // namespace

void BuildByteTables(const BookImage& book, ByteTables& tables) {
  for (unsigned c = 0; c < 256; ++c)
    tables.literal[c] = MakeEntry(book, static_cast<uint8_t>(c), false);
  // The tables differ only where a phrase code expands.
  tables.phrased = tables.literal;
  for (unsigned c = 0; c < 256; ++c) {
    if (IsPhraseCode(static_cast<uint8_t>(c))) {
      tables.phrased[c] = MakeEntry(book, static_cast<uint8_t>(c), true);
    }
  }
}

}  // namespace tome
