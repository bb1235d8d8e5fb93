#include "book/byte_table.h"

#include <algorithm>
#include <cstring>

#include "book/book_image.h"
#include "book/line_codes.h"

namespace tome {

namespace {

constexpr int kTabWidth = 8;

// The entry of one byte; a phrase code expands to `phrase` where one is
// given (the code's own phrase). The order of the tests is the order in
// which the text window tells bytes apart: style codes, the tab, phrases,
// the book's hidden character, then characters.
ByteEntry MakeEntry(uint8_t c, uint8_t hidden, const std::string_view* phrase) {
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
  } else if (phrase != nullptr && IsPhraseCode(c)) {
    e.kind = ByteKind::Expansion;
    e.text[0] = 0;
    std::copy(phrase->begin(), phrase->end(), e.text);
    e.textLength[0] = e.textLength[1] = e.width = static_cast<uint8_t>(phrase->size());
  } else if (c == hidden) {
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
  const uint8_t hidden = book.HiddenChar();
  for (unsigned c = 0; c < 256; ++c) {
    tables.literal[c] = MakeEntry(static_cast<uint8_t>(c), hidden, nullptr);
  }
  // The tables differ only where a phrase code expands.
  tables.phrased = tables.literal;
  for (unsigned c = 0; c < 256; ++c) {
    if (IsPhraseCode(static_cast<uint8_t>(c))) {
      const std::string_view phrase = book.Phrase(static_cast<uint8_t>(c));
      tables.phrased[c] = MakeEntry(static_cast<uint8_t>(c), hidden, &phrase);
    }
  }
}

}  // namespace tome
