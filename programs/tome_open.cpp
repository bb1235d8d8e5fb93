// tome-open: what `tome FILE` hands over to. It compiles the document in
// memory as tomebind would compile it, by the kind its name says (a book
// source for .tome, Markdown for .md and .markdown, plain text for any
// other), and shows the book with the viewer. The compiler's messages go to
// standard error before the terminal is touched, with exit code 1.
//   tome-open [SCHEME] FILE
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "programs/show_book.h"
#include "tools/book_compiler.h"
#include "tools/plain_text_book.h"

namespace {

namespace fs = std::filesystem;
using namespace tome;

enum class DocumentKind { BookSource, Markdown, PlainText };

DocumentKind KindOfName(const std::string& path) {
  const std::string ending = fs::path(path).extension().string();
  if (ending == ".tome") return DocumentKind::BookSource;
  if (ending == ".md" || ending == ".markdown") return DocumentKind::Markdown;
  return DocumentKind::PlainText;
}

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

// Phrase coding only makes room: a text that fits the book without it is
// stored as it is, which takes a moment, where choosing the phrases for
// a large text takes a good part of a second. Shown, the two are the same.
bool CompileText(BookSource& book, BookImage& image, Diagnostics& diag) {
  book.settings.phraseCoding = false;
  Diagnostics uncoded;
  if (CompileSource(book, image, uncoded)) return true;
  book.settings.phraseCoding = true;
  return CompileSource(book, image, diag);
}

// Compiles the document into `image`; false with the messages in `message`.
bool CompileDocument(const std::string& path, BookImage& image, std::string& message) {
  Diagnostics diag;
  bool compiled = false;
  const DocumentKind kind = KindOfName(path);
  if (kind == DocumentKind::BookSource) {
    compiled = CompileBook(path, image, diag);
  } else if (const std::optional<uint64_t> size = FileSize(path); size && *size > kPlainTextMax) {
    diag.Fail("tomebind: " + path + " is " + std::to_string(*size) +
              " bytes, more than a book holds (2 x 64,512 bytes of stored lines)");
  } else {
    // Markdown is read as plain text until the compiler has a front end for it.
    BookSource book;
    compiled = ParsePlainText(path, book, diag) && CompileText(book, image, diag);
  }
  if (!compiled) message = AsOurs(diag.Message());
  return compiled;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args.size() > 2) {
    std::fputs("Usage: tome-open [SCHEME] FILE\n", stderr);
    return 2;
  }
  auto image = std::make_unique<BookImage>();
  std::string message;
  if (!CompileDocument(args.back(), *image, message)) {
    std::fputs(message.c_str(), stderr);
    return 1;
  }
  return ShowBook(*image, std::vector<std::string>(args.begin(), args.end() - 1));
}
