// The book compiler fed arbitrary sources, with files to include and import
// beside them in the sandbox.
#include <algorithm>
#include <memory>
#include <string>

#include "fuzz/fuzz_image.h"
#include "fuzz/harnesses.h"
#include "fuzz/sandbox.h"
#include "tools/book_compiler.h"
#include "tools/book_dumper.h"
#include "tools/document_compiler.h"

namespace tome {

namespace {

// What a fuzzed source can include or import: the sandbox holds these.
constexpr const char* kIncluded = "@section Included\nA line with *bold* text.\n";
constexpr const char* kAnsi = "\x1b[1;33;44mTome\x1b[0m art\r\n\x1b[5;31m\xdb\xdb\r\n";

void WriteFixtures() {
  WriteSandboxFile("part.tome", kIncluded);
  WriteSandboxFile("art.ans", kAnsi);
  WriteSandboxFile("art.bin", std::string(320, '\x1f'));
}

bool StartsWith(const std::string& text, size_t at, const char* word) {
  return text.compare(at, std::char_traits<char>::length(word), word) == 0;
}

// The source with "/" taken out of its @include and @import lines, so that
// every file it names lies in the sandbox.
std::string Confined(const uint8_t* data, size_t size) {
  std::string source(reinterpret_cast<const char*>(data), size);
  size_t line = 0;
  while (line < source.size()) {
    size_t end = source.find('\n', line);
    if (end == std::string::npos) end = source.size();
    const size_t first = source.find_first_not_of(" \t", line);
    if (first < end && (StartsWith(source, first, "@include") || StartsWith(source, first, "@import")))
      for (size_t i = first; i < end; ++i)
        if (source[i] == '/') source[i] = '_';
    line = end + 1;
  }
  return source;
}

// An image that was written: its dump compiles back to the same image, byte
// for byte; its counts stay inside their tables, and every line passes the
// line readers' checks.
std::string CheckWrittenImage(const BookImage& image) {
  const CompiledDocument again =
      CompileDocument(DumpBook(image), DocumentKind::BookSource, "dump.tome");
  if (!again.ok) return "the dump does not compile: " + again.diag.Message();
  if (!std::ranges::equal(image.bytes, again.image->bytes)) return "the dump compiles to another image";
  if (image.LineCount() > kLinesMax) return "more lines than the table holds";
  if (image.SplitLine() > image.Word(offset::kLastStoredLine)) return "split after the last line";
  if (image.SectionCount() > kSectionsMax || image.MenuCount() > kMenuEntriesMax)
    return "more sections or menu entries than the tables hold";
  for (int i = 2; i <= image.SectionCount(); ++i)
    if (image.SectionFirst(i) < image.SectionFirst(i - 1)) return "sections out of order";
  return CheckBookLines(image);
}

}  // namespace

// Invariants: a refusal says why; an image that is written passes the line
// readers' checks on every line and keeps its counts inside their tables;
// and its dump compiles back to the same image, byte for byte.
std::string RunBookCompiler(const uint8_t* data, size_t size) {
  const std::string dir = FuzzSandbox();
  WriteFixtures();
  WriteSandboxFile("book.tome", Confined(data, size));
  auto image = std::make_unique<BookImage>();
  Diagnostics diag;
  const bool ok = CompileBook(dir + "/book.tome", *image, diag);
  if (!ok) {
    ClearSandbox({});
    return diag.Message().empty() ? "a refusal without a message" : "";
  }
  const std::string problem = CheckWrittenImage(*image);
  ClearSandbox({});
  return problem;
}

// The same invariants for a Markdown document.
std::string RunMarkdownCompiler(const uint8_t* data, size_t size) {
  const CompiledDocument book = CompileDocument(
      std::string_view(reinterpret_cast<const char*>(data), size), DocumentKind::Markdown, "doc.md");
  if (!book.ok) return book.diag.Message().empty() ? "a refusal without a message" : "";
  return CheckWrittenImage(*book.image);
}

}  // namespace tome
