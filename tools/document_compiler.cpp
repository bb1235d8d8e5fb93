#include "tools/document_compiler.h"

#include <cctype>
#include <filesystem>

#include "tools/input_file.h"
#include "tools/markdown_reader.h"
#include "tools/source_parser.h"
#include "tools/text_line.h"

namespace tome {

namespace fs = std::filesystem;

DocumentKind KindOfName(const std::string& path, DocumentKind otherwise) {
  // README.MD is as much Markdown as README.md.
  std::string ending = fs::path(path).extension().string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".tome") return DocumentKind::BookSource;
  if (ending == ".md" || ending == ".markdown") return DocumentKind::Markdown;
  return otherwise;
}

CompiledDocument CompileDocument(std::string_view bytes, DocumentKind kind, const std::string& path,
                                 const SourceOptions& options, PhraseCoding coding) {
  CompiledDocument result;
  BookSource book;
  bool read = false;
  switch (kind) {
    case DocumentKind::BookSource:
      read = ParseBookSourceText(path, bytes, book, result.diag, options);
      break;
    case DocumentKind::Markdown:
      read = ParseMarkdown(path, bytes, book, result.diag, options);
      break;
    case DocumentKind::PlainText:
      book.settings.title = TitleFromName(fs::path(path).filename().string());
      read = ParsePlainText(path, bytes, book, result.diag, options);
      // Every character of the text shows, the book's hidden one among them.
      if (const int hidden = UnusedHiddenChar(book); hidden >= 0)
        book.settings.hiddenChar = static_cast<uint8_t>(hidden);
      break;
  }
  result.inputs = book.inputs;
  if (!read) return result;
  result.image = std::make_unique<BookImage>();
  bool tried = false;
  if (coding != PhraseCoding::AsWritten) {
    // Without phrase coding first; only a text that does not fit so, where
    // coding is wanted where needed, is compiled again with it.
    book.settings.phraseCoding = false;
    Diagnostics uncoded = result.diag;
    result.ok = CompileSource(book, *result.image, uncoded, &result.stats);
    tried = result.ok || coding == PhraseCoding::Off;
    if (tried) result.diag = std::move(uncoded);
    book.settings.phraseCoding = true;
  }
  if (!tried) result.ok = CompileSource(book, *result.image, result.diag, &result.stats);
  if (!result.ok) result.image.reset();
  return result;
}

CompiledDocument CompileDocumentFile(const std::string& path, DocumentKind kind,
                                     const SourceOptions& options, PhraseCoding coding) {
  std::string bytes, error;
  if (!ReadInputFile(path, kDocumentBytesMax, bytes, error)) {
    CompiledDocument result;
    result.diag.Fail("tomebind: " + error);
    result.inputs.push_back(path);
    return result;
  }
  return CompileDocument(bytes, kind, path, options, coding);
}

}  // namespace tome
