#include "tools/document_compiler.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "book/book_loader.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/book_program.h"
#include "tools/gzip_text.h"
#include "tools/input_file.h"
#include "tools/markdown_reader.h"
#include "tools/source_parser.h"
#include "tools/text_line.h"

namespace tome {

namespace fs = std::filesystem;

namespace {

// Whether `bytes` hold a byte that no line of text has: a NUL or another
// control code besides the tab, the line ends and the form feed. The bytes
// are tested a piece at a time, without a branch for each (which the
// optimiser turns into a few vector instructions a piece).
bool LooksBinary(std::string_view bytes) {
  constexpr size_t kPiece = 4096;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    uint8_t found = 0;
    for (const char ch : bytes.substr(at, kPiece)) {
      const auto c = static_cast<uint8_t>(ch);
      found |= static_cast<uint8_t>(
          ((c < 0x20) & (c != '\t') & (c != '\n') & (c != '\r') & (c != '\f')) | (c == 0x7F));
    }
    if (found) return true;
  }
  return false;
}

// What a file of the viewer's own is, told by the header in front of a
// linked book or the trailer behind an appended one: "a book program",
// "a book image" (exactly an image's size, and no text); empty for any
// other file.
std::string BookFileKind(std::string_view bytes) {
  if (!LooksBinary(bytes)) return "";
  const bool appended = bytes.size() >= kTrailerSize &&
                        bytes.substr(bytes.size() - kTrailerSize).starts_with(kTrailerMagic);
  if (appended || FindLinkedImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}))
    return "a book program";
  return bytes.size() == kImageSize ? "a book image" : "";
}

// A plain text as UTF-8 in `text`: its bytes as they are when they are
// UTF-8, otherwise taken as code page 437, the book's own character set
// (the texts of DOS), into `converted`. The end of file mark of DOS is
// dropped. False, with the reason, for a file that is no text.
bool PlainTextAsUtf8(const std::string& path, std::string_view bytes, std::string_view& text,
                     std::string& converted, Diagnostics& diag) {
  if (bytes.ends_with('\x1A')) bytes.remove_suffix(1);
  if (LooksBinary(bytes)) return diag.Fail("tomebind: " + path + " looks like a binary file");
  std::u32string decoded;
  size_t bad = 0;
  if (IsAscii(bytes) || DecodeUtf8(bytes, decoded, bad)) {
    text = bytes;
  } else {
    // Control codes keep their meaning (the line ends, the tab); the
    // others are CP437's characters.
    for (char c : bytes)
      converted +=
          static_cast<uint8_t>(c) < 0x80 ? std::string(1, c) : Cp437ToUtf8(static_cast<uint8_t>(c));
    text = converted;
  }
  return true;
}

// The information box of a book made from a document: its title, what
// the document says of itself (Markdown's front matter, already in the
// settings), and the file it was made from with its size in lines.
void AddDocumentInfo(const std::string& path, std::string_view bytes, BookSettings& s) {
  const size_t lines = LineFeeds(bytes) + !bytes.ends_with('\n');
  std::string from;
  if (!Utf8ToCp437("Made from " + fs::path(path).filename().string(), from)) from = "Made from ?";
  std::string size = " (" + GroupedNumber(lines) + (lines == 1 ? " line)" : " lines)");
  if (from.size() + size.size() > static_cast<size_t>(kInfoLineMax))
    from.resize(kInfoLineMax - size.size());
  std::vector<std::string> info{s.title};
  info.insert(info.end(), s.infoLines.begin(), s.infoLines.end());
  info.resize(std::min(info.size(), static_cast<size_t>(kInfoLinesMax - 2)));
  info.push_back("");
  info.push_back(from + size);
  s.infoLines = std::move(info);
}

}  // namespace

std::string GroupedNumber(size_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

DocumentKind KindOfName(const std::string& path, DocumentKind otherwise) {
  // README.MD is as much Markdown as README.md, and README.md.gz too.
  const auto lowerEnding = [](const fs::path& name) {
    std::string ending = name.extension().string();
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ending;
  };
  fs::path name(path);
  if (lowerEnding(name) == ".gz") name.replace_extension();
  const std::string ending = lowerEnding(name);
  if (ending == ".tome") return DocumentKind::BookSource;
  if (ending == ".md" || ending == ".markdown") return DocumentKind::Markdown;
  return otherwise;
}

CompiledDocument CompileDocument(std::string_view bytes, DocumentKind kind, const std::string& path,
                                 const SourceOptions& options, PhraseCoding coding) {
  CompiledDocument result;
  const auto refuse = [&](const std::string& why) {
    result.diag.Fail("tomebind: " + path + " " + why);
    result.inputs.push_back(path);
    return std::move(result);
  };
  std::string uncompressed, error;
  if (IsGzip(bytes)) {
    if (!Gunzip(bytes, kDocumentBytesMax, uncompressed, error)) return refuse(error);
    bytes = uncompressed;
  }
  if (bytes.empty()) return refuse("is empty");
  if (const std::string book = BookFileKind(bytes); !book.empty())
    return refuse("is " + book + ", not a source (tomebind --dump " + path + " gives its source)");
  BookSource book;
  bool read = false;
  switch (kind) {
    case DocumentKind::BookSource:
      read = ParseBookSourceText(path, bytes, book, result.diag, options);
      break;
    case DocumentKind::Markdown:
      read = ParseMarkdown(path, bytes, book, result.diag, options);
      break;
    case DocumentKind::PlainText: {
      book.settings.title = TitleFromName(fs::path(path).filename().string());
      std::string converted;
      std::string_view text;
      if (PlainTextAsUtf8(path, bytes, text, converted, result.diag))
        read = ParsePlainText(path, text, book, result.diag, options);
      // Every character of the text shows, the book's hidden one among them.
      if (const int hidden = UnusedHiddenChar(book); hidden >= 0)
        book.settings.hiddenChar = static_cast<uint8_t>(hidden);
      break;
    }
  }
  result.inputs = book.inputs;
  if (!read) return result;
  if (kind != DocumentKind::BookSource) AddDocumentInfo(path, bytes, book.settings);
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
