#include "tools/markdown_reader.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "book/book_image.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tools/markdown_layout.h"
#include "tools/source_parser.h"
#include "tools/text_line.h"

namespace tome {

namespace {

// Every line must be UTF-8 without control characters other than the tab
// and the form feed; each line that is not is reported.
bool CheckBytes(const std::string& path, std::string_view text, Diagnostics& diag) {
  bool ok = true;
  int line = 0;
  for (size_t at = 0; at < text.size();) {
    ++line;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view bytes = text.substr(at, end - at);
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    at = end + 1;
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\f'; }))
      continue;  // printable ASCII, the common case
    std::u32string decoded;
    size_t bad = 0;
    if (!DecodeUtf8(bytes, decoded, bad)) {
      ok = diag.Fail(SourcePlace{path, line, static_cast<int>(bad) + 1}, "invalid UTF-8");
      continue;
    }
    for (size_t i = 0; i < decoded.size(); ++i) {
      const char32_t c = decoded[i];
      if ((c < 0x20 && c != U'\t' && c != U'\f') || c == 0x7F) {
        ok = diag.Fail(SourcePlace{path, line, static_cast<int>(i) + 1},
                       "control character " + CodePointName(c) + " in the document");
        break;
      }
    }
  }
  return ok;
}

std::string_view TrimmedView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A value of front matter without the quotes around it.
std::string_view Unquoted(std::string_view value) {
  value = TrimmedView(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// The fields of front matter that say who made a document and when, shown
// in the information box as "Author: ...".
constexpr std::pair<std::string_view, std::string_view> kInfoFields[] = {
    {"author:", "Author: "}, {"date:", "Date: "}, {"version:", "Version: "}, {"description:", ""}};

// A front-matter block ("---" lines around "key: value" lines) at the
// document's start: its title and, in `info`, its fields of kInfoFields;
// the document with the block's lines left empty, so that line numbers stay
// as they were.
std::string FrontMatter(std::string& text, int& titleLine, std::vector<std::string>& info) {
  if (!text.starts_with("---\n") && !text.starts_with("---\r\n")) return "";
  std::string title;
  std::vector<std::string> fields;
  size_t at = text.find('\n') + 1;
  for (int line = 2; at < text.size(); ++line) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view row = TrimmedView(std::string_view(text).substr(at, end - at));
    if (row == "---" || row == "...") {
      for (size_t i = 0; i < end; ++i)
        if (text[i] != '\n') text[i] = ' ';
      info = std::move(fields);
      return title;
    }
    if (row.starts_with("title:")) {
      title = Unquoted(row.substr(6));
      titleLine = line;
    }
    for (const auto& [key, label] : kInfoFields)
      if (const std::string_view value =
              row.starts_with(key) ? Unquoted(row.substr(key.size())) : "";
          !value.empty())
        fields.push_back(std::string(label) + std::string(value));
    at = end + 1;
  }
  titleLine = 0;
  return "";  // no closing line: not front matter
}

// Cuts `text` to `max` characters, with a warning naming what it is. With
// `marked` the cut is at a word's end where one is near, and ".." shows it.
void CutTo(std::string& text, size_t max, const SourcePlace& place, const std::string& what,
           Diagnostics& diag, bool marked = false) {
  if (text.size() <= max) return;
  const std::string mark = marked && max > 8 ? ".." : "";
  size_t keep = max - mark.size();
  if (!mark.empty() && text[keep] != ' ') {
    const size_t blank = text.rfind(' ', keep);
    if (blank != std::string::npos && blank + 8 >= keep) keep = blank;
  }
  text.resize(keep);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += mark;
  diag.Warn(place, what + " is cut to " + std::to_string(max) + " characters: \"" +
                       Cp437StringToUtf8(text) + "\"");
}

// The sections: one a chapter, and one in front for what comes before the
// first chapter besides the title. A menu holds 56 entries and a book 140
// sections; past those the chapters go on as sections without a menu entry,
// and then as part of the section before.
void AddSections(const std::string& path, const LaidDocument& laid, const std::string& title,
                 BookSource& book, Diagnostics& diag) {
  std::vector<const LaidHeading*> chapters;
  for (const LaidHeading& h : laid.headings)
    if (h.level == laid.chapterLevel) chapters.push_back(&h);
  if (chapters.empty()) return;
  struct Start {
    size_t line;
    std::string name;
    int sourceLine;
  };
  std::vector<Start> starts;
  const LaidHeading* titleHeading =
      laid.titleHeading >= 0 ? &laid.headings[laid.titleHeading] : nullptr;
  bool intro = false;
  for (size_t i = 0; i < chapters.front()->line && !intro; ++i) {
    const bool inTitle = titleHeading && titleHeading != chapters.front() &&
                         i >= titleHeading->line && i < titleHeading->end;
    intro = !inTitle && !laid.lines[i].bytes.empty();
  }
  if (intro) starts.push_back({0, title.empty() ? "Introduction" : title, 1});
  for (const LaidHeading* h : chapters)
    starts.push_back(
        {starts.empty() ? 0 : h->line, h->text.empty() ? "-" : h->text, h->sourceLine});

  const size_t named = std::min(starts.size(), static_cast<size_t>(kMenuEntriesMax));
  const size_t kept = std::min(starts.size(), static_cast<size_t>(kSectionsMax));
  if (starts.size() > named)
    diag.Warn(SourcePlace{path, starts[named].sourceLine, 0},
              "the document has " + std::to_string(starts.size()) +
                  " chapters and the contents menu holds 56: from \"" +
                  Cp437StringToUtf8(starts[named].name) +
                  "\" on they are reached with the section keys" +
                  (starts.size() > kept ? ", and from the 140th on they are part of the one before"
                                        : ""));
  const size_t shown = static_cast<size_t>(MenuNameShown(static_cast<int>(named)));
  for (size_t i = 0; i < kept; ++i) {
    SectionStart section;
    section.place = SourcePlace{path, starts[i].sourceLine, 0};
    section.named = i < named;
    section.firstLine = static_cast<int>(starts[i].line) + 1;
    if (section.named) {
      section.name = starts[i].name;
      CutTo(section.name, shown, section.place, "the menu entry", diag, true);
    }
    book.sections.push_back(std::move(section));
  }
}

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

std::unique_ptr<cmark_node, NodeDeleter> Parse(std::string_view text) {
  cmark_gfm_core_extensions_ensure_registered();
  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_FOOTNOTES));
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser.get(), extension);
  cmark_parser_feed(parser.get(), text.data(), text.size());
  return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(parser.get()));
}

}  // namespace

std::string TitleFromName(const std::string& name) {
  std::string title;
  if (!Utf8ToCp437(name, title)) title = "?";
  if (title.size() > static_cast<size_t>(kTitleMax)) title.resize(kTitleMax);
  return title;
}

bool ParseMarkdown(const std::string& path, std::string_view bytes, BookSource& book,
                   Diagnostics& diag, const SourceOptions& options) {
  book.inputs.push_back(path);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!CheckBytes(path, bytes, diag)) return false;
  std::string text(bytes);
  int titleLine = 0;
  std::vector<std::string> info;
  const std::string frontTitle = FrontMatter(text, titleLine, info);

  LaidDocument laid;
  MarkdownLayoutOptions layout;
  layout.width = kDocumentWidth;
  layout.translit = options.translit;
  layout.file = path;
  layout.source = text;
  layout.linesMax = kLinesMax;
  const auto document = Parse(text);
  if (!document) return diag.Fail("tomebind: " + path + ": the document cannot be read");
  if (!LayOutMarkdown(document.get(), layout, laid, diag, book.replaced) || diag.Count() > 0)
    return false;
  if (laid.lines.empty()) return diag.Fail(SourcePlace{path, 0, 0}, "the document has no text");

  BookSettings& s = book.settings;
  s.leftMargin = kDocumentMargin;
  SourcePlace titlePlace{path, titleLine, 0};
  if (!frontTitle.empty()) {
    Utf8ToCp437(frontTitle, s.title);  // checked as UTF-8 with the rest
  } else if (laid.titleHeading >= 0) {
    s.title = laid.headings[laid.titleHeading].text;
    titlePlace.line = laid.headings[laid.titleHeading].sourceLine;
  } else {
    s.title = TitleFromName(std::filesystem::path(path).stem().string());
  }
  std::string heading = s.title;
  CutTo(s.title, kTitleMax, titlePlace, "the title", diag);
  if (heading.size() > static_cast<size_t>(kHeadingMax)) heading = s.title;
  if (!heading.empty()) s.headings.push_back(heading);

  for (const std::string& field : info) {
    Utf8ToCp437(field, s.infoLines.emplace_back());
    CutTo(s.infoLines.back(), kInfoLineMax, SourcePlace{path, 1, 0}, "the information line", diag,
          true);
  }

  AddSections(path, laid, heading, book, diag);
  for (LaidLine& laidLine : laid.lines) {
    BookLine line;
    line.place = SourcePlace{path, laidLine.sourceLine, 0};
    line.form = LineForm::Encoded;
    line.bytes = std::move(laidLine.bytes);
    book.lines.push_back(std::move(line));
  }
  // Every character of the document shows: the hidden character is one it
  // does not use.
  const int hidden = UnusedHiddenChar(book);
  if (hidden < 0)
    return diag.Fail(SourcePlace{path, 0, 0},
                     "the document uses every character code: none is left for the book's "
                     "hidden character");
  s.hiddenChar = static_cast<uint8_t>(hidden);
  s.schemeNumber = 0;
  return true;
}

}  // namespace tome
