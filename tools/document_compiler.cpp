#include "tools/document_compiler.h"

#include <filesystem>

#include "tools/input_file.h"
#include "tools/markdown_reader.h"
#include "tools/source_parser.h"

namespace tome {

namespace fs = std::filesystem;

DocumentKind KindOfName(const std::string& path) {
  const std::string ending = fs::path(path).extension().string();
  return ending == ".md" || ending == ".markdown" ? DocumentKind::Markdown
                                                  : DocumentKind::BookSource;
}

CompiledDocument CompileDocument(std::string_view bytes, DocumentKind kind, const std::string& path,
                                 const SourceOptions& options, bool quick) {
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
      book.settings.title = TitleFromName(path);
      read = ParsePlainText(path, bytes, book, result.diag, options);
      break;
  }
  result.inputs = book.inputs;
  if (!read) return result;
  result.image = std::make_unique<BookImage>();
  if (quick && kind != DocumentKind::BookSource && book.settings.phraseCoding) {
    book.settings.phraseCoding = false;
    Diagnostics uncoded = result.diag;
    if (CompileSource(book, *result.image, uncoded, &result.stats)) {
      result.diag = uncoded;
      result.ok = true;
      return result;
    }
    book.settings.phraseCoding = true;
  }
  result.ok = CompileSource(book, *result.image, result.diag, &result.stats);
  if (!result.ok) result.image.reset();
  return result;
}

CompiledDocument CompileDocumentFile(const std::string& path, DocumentKind kind,
                                     const SourceOptions& options, bool quick) {
  std::string bytes, error;
  if (!ReadInputFile(path, kDocumentBytesMax, bytes, error)) {
    CompiledDocument result;
    result.diag.Fail("tomebind: " + error);
    result.inputs.push_back(path);
    return result;
  }
  return CompileDocument(bytes, kind, path, options, quick);
}

}  // namespace tome
