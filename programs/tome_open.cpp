// tome-open: what `tome FILE` hands over to. It compiles the document in
// memory as tomebind would compile it, by the kind its name says (a book
// source for .tome, Markdown for .md and .markdown, plain text for any
// other), and shows the book with the viewer. The compiler's messages go to
// standard error before the terminal is touched, with exit code 1.
//   tome-open [SCHEME] FILE
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "programs/show_book.h"
#include "tools/document_compiler.h"

namespace {

using namespace tome;

// More text than any book can hold, however well it packs: such a file is
// refused before it is read.
constexpr uint64_t kPlainTextMax = 4u << 20;

// The compiler's messages as tome's: "tomebind: " in front of a line
// becomes "tome: "; places (file:line:column) stay as they are.
std::string AsOurs(const std::string& message) {
  std::string out;
  size_t at = 0;
  while (at < message.size()) {
    size_t end = message.find('\n', at);
    if (end == std::string::npos) end = message.size();
    std::string line = message.substr(at, end - at);
    if (line.starts_with("tomebind: ")) line = "tome: " + line.substr(10);
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// Compiles the document; null with the messages in `message`.
std::unique_ptr<BookImage> Compile(const std::string& path, std::string& message) {
  const DocumentKind kind = KindOfName(path, DocumentKind::PlainText);
  if (const std::optional<uint64_t> size = FileSize(path);
      kind != DocumentKind::BookSource && size && *size > kPlainTextMax) {
    message = AsOurs("tomebind: " + path + " is " + std::to_string(*size) +
                     " bytes, more than a book holds (2 x 64,512 bytes of stored lines)");
    return nullptr;
  }
  // Phrase coding only makes room: a text that fits the book without it is
  // stored as it is, which takes a moment, where choosing the phrases for a
  // large text takes a good part of a second. Shown, the two are the same.
  CompiledDocument compiled = CompileDocumentFile(
      path, kind, SourceOptions{.translit = true, .questionMarks = true},
      kind == DocumentKind::BookSource ? PhraseCoding::AsWritten : PhraseCoding::WhereNeeded);
  if (!compiled.ok) message = AsOurs(compiled.diag.Message());
  return std::move(compiled.image);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args.size() > 2) {
    std::fputs("Usage: tome-open [SCHEME] FILE\n", stderr);
    return 2;
  }
  std::string message;
  const std::unique_ptr<BookImage> image = Compile(args.back(), message);
  if (!image) {
    std::fputs(message.c_str(), stderr);
    return 1;
  }
  return ShowBook(*image, std::vector<std::string>(args.begin(), args.end() - 1));
}
