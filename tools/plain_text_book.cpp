#include "tools/plain_text_book.h"

#include <filesystem>

#include "book/book_image.h"
#include "platform/cp437.h"
#include "tools/source_reader.h"

namespace tome {

namespace {

constexpr size_t kTabStop = 8;

std::u32string ExpandTabs(const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text) {
    if (c == U'\t') {
      out.append(kTabStop - out.size() % kTabStop, U' ');
    } else {
      out += c;
    }
  }
  return out;
}

// A line that begins as a link or a screen-only line would act as one; a
// blank in front keeps it a line of text, so that a text file can never
// run a program.
bool LooksLikeMarker(const std::u32string& text) {
  return text.starts_with(U"[X") || text.starts_with(U"-C-");
}

}  // namespace

bool ParsePlainText(const std::string& path, BookSource& book, Diagnostics& diag) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (!Utf8ToCp437(name, book.settings.title)) book.settings.title = name;
  book.inputs.push_back(path);
  bool tooMany = false;
  const bool read = ReadSourceLines(
      path, path, SourceOptions{},
      [&](SourceLine& line) {
        if (book.lines.size() == static_cast<size_t>(kLinesMax)) {
          diag.Fail(line.place, "the book has more than 16,800 lines");
          tooMany = true;
          return false;
        }
        BookLine added{line.place, LineForm::Verbatim, ExpandTabs(line.text), {}};
        if (LooksLikeMarker(added.source)) added.source.insert(added.source.begin(), U' ');
        book.lines.push_back(std::move(added));
        return true;
      },
      diag, book.replaced);
  if (!read || tooMany) return false;
  if (book.lines.empty() && diag.Count() == 0) return diag.Fail(path + ": the file is empty");
  book.settings.schemeNumber = 0;
  return true;
}

}  // namespace tome
