/*
 * Rebuilds the book's lines with each paragraph of prose broken to the screen's width. WrapProse
 * converts a paragraph to stored bytes before wrapping it, so that widths are those of the bytes
 * shown, and ProseLead tells where the text behind the indent and list mark starts. Section starts
 * are moved once the new line numbers are known.
 */
#include "tools/wrapped_prose.h"

#include <algorithm>

#include "tools/text_line.h"
#include "tools/text_wrap.h"

namespace tome {

namespace {

bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t';
}

}  // namespace

size_t ProseLead(std::u32string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  size_t mark = i;
  if (mark < text.size() && (text[mark] == U'-' || text[mark] == U'*' || text[mark] == U'+')) {
    ++mark;
  } else {
    while (mark < text.size() && text[mark] >= U'0' && text[mark] <= U'9' && mark - i < 9) ++mark;
    if (mark == i || mark >= text.size() || (text[mark] != U'.' && text[mark] != U')'))
      mark = i;
    else
      ++mark;
  }
  // A mark counts only with a blank after it: "12. Text" gives 4, but "1.5 m" gives 0.
  if (mark > i && mark < text.size() && IsBlank(text[mark])) return mark + 1;
  return i;
}

bool WrapProse(BookSource& book, Diagnostics& diag) {
  // Without a paragraph of prose every line stays as it is.
  if (std::none_of(book.lines.begin(), book.lines.end(),
                   [](const BookLine& line) { return !line.pieces.empty(); }))
    return true;
  const int width = ProseWidth(book.settings.leftMargin);
  std::vector<BookLine> lines;
  std::vector<int> newFirst(book.lines.size() + 1, 0);  // old line number to new
  bool ok = true;
  for (size_t i = 0; i < book.lines.size(); ++i) {
    newFirst[i] = static_cast<int>(lines.size()) + 1;
    BookLine& line = book.lines[i];
    if (line.pieces.empty()) {
      lines.push_back(std::move(line));
      continue;
    }
    TextLineBytes bytes;
    if (!ConvertTextLine(line, book.settings, bytes, diag)) {
      // The paragraph is dropped, but the loop goes on so that errors in later ones are reported
      // too.
      ok = false;
      continue;
    }
    // The lead stays in front of the first line and is the indent of the rest.
    const size_t lead = ProseLead(line.source);
    const std::string first = bytes.bytes.substr(0, lead);
    const int indent = ShownWidth(first);
    std::vector<std::string> wrapped =
        WrapText(bytes.bytes.substr(lead), std::max(width - indent, 1));
    for (size_t k = 0; k < wrapped.size(); ++k) {
      BookLine out;
      out.place = line.place;
      out.form = LineForm::Encoded;
      out.bytes = (k == 0 ? first : std::string(static_cast<size_t>(indent), ' ')) + wrapped[k];
      lines.push_back(std::move(out));
    }
  }
  for (SectionStart& section : book.sections)
    if (section.firstLine > 0)
      section.firstLine = newFirst[static_cast<size_t>(section.firstLine) - 1];
  // Done even after an error, as the plain lines have been moved out of the old list.
  book.lines = std::move(lines);
  return ok;
}

}  // namespace tome
