#include "tools/document_compiler.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/input_file.h"
#include "tools/markdown_reader.h"
#include "tools/source_parser.h"
#include "tools/text_line.h"

namespace tome {

namespace fs = std::filesystem;

namespace {

// Whether `bytes` hold a byte that no line of text has: a NUL or another
// control code besides the tab, the line ends and the form feed.
bool LooksBinary(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char ch) {
    const auto c = static_cast<uint8_t>(ch);
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F;
  });
}

// A plain text as UTF-8: as it is when it is UTF-8, otherwise taken as
// code page 437, the book's own character set (the texts of DOS). The end
// of file mark of DOS is dropped. False, with the reason, for a file that
// is no text.
bool PlainTextAsUtf8(const std::string& path, std::string_view bytes, std::string& utf8,
                     Diagnostics& diag) {
  if (bytes.ends_with('\x1A')) bytes.remove_suffix(1);
  if (LooksBinary(bytes)) return diag.Fail("tomebind: " + path + " looks like a binary file");
  auto ascii = [](char c) { return static_cast<uint8_t>(c) < 0x80; };
  std::u32string decoded;
  size_t bad = 0;
  if (std::all_of(bytes.begin(), bytes.end(), ascii) || DecodeUtf8(bytes, decoded, bad)) {
    utf8 = bytes;
  } else {
    // Control codes keep their meaning (the line ends, the tab); the
    // others are CP437's characters.
    for (char c : bytes)
      utf8 += ascii(c) ? std::string(1, c) : Cp437ToUtf8(static_cast<uint8_t>(c));
  }
  return true;
}

}  // namespace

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
  if (bytes.empty()) {
    result.diag.Fail("tomebind: " + path + " is empty");
    result.inputs.push_back(path);
    return result;
  }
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
      if (std::string text; PlainTextAsUtf8(path, bytes, text, result.diag))
        read = ParsePlainText(path, text, book, result.diag, options);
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
