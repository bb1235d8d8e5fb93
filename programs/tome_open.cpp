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
#include "tools/document_compiler.h"

namespace {

namespace fs = std::filesystem;
using namespace tome;

// The kind a file's name says, for tome FILE: a book source for .tome,
// Markdown for .md and .markdown, plain text for any other name.
DocumentKind KindToOpen(const std::string& path) {
  if (fs::path(path).extension() == ".tome") return DocumentKind::BookSource;
  const DocumentKind named = KindOfName(path);
  return named == DocumentKind::Markdown ? named : DocumentKind::PlainText;
}

// More text than any book can hold, however well it packs: such a file is
// refused before it is read.
constexpr uint64_t kTextMax = 4u << 20;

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

// Compiles the document; nothing, with the messages in `message`, when it
// cannot be read or compiled.
std::unique_ptr<BookImage> CompileToOpen(const std::string& path, std::string& message) {
  const DocumentKind kind = KindToOpen(path);
  const std::optional<uint64_t> size = FileSize(path);
  if (kind != DocumentKind::BookSource && size && *size > kTextMax) {
    message = "tome: " + path + " is " + std::to_string(*size) +
              " bytes, more than a book holds (2 x 64,512 bytes of stored lines)\n";
    return nullptr;
  }
  CompiledDocument compiled = CompileDocumentFile(path, kind, {}, /*quick=*/true);
  for (const std::string& warning : compiled.diag.Warnings()) message += warning + "\n";
  if (!compiled.ok) message += AsOurs(compiled.diag.Message());
  return compiled.ok ? std::move(compiled.image) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args.size() > 2) {
    std::fputs("Usage: tome-open [SCHEME] FILE\n", stderr);
    return 2;
  }
  std::string message;
  std::unique_ptr<BookImage> image = CompileToOpen(args.back(), message);
  std::fputs(message.c_str(), stderr);
  if (!image) return 1;
  return ShowBook(*image, std::vector<std::string>(args.begin(), args.end() - 1));
}
