// Markdown documents through the compiler: what each construct becomes in
// the book's lines, the title, sections and menu, every word of real
// documents kept in order, and the places of errors in bad input.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "book/line_reader.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tests/tools/tool_test_support.h"
#include "tools/book_dumper.h"
#include "tools/document_compiler.h"
#include "tools/translit.h"

namespace tome {
namespace {

using namespace std::string_literals;

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Each call compiles under the name doc.md, so diagnostics expected below start with that name and
// a book without any other title is called "doc".
CompiledDocument Markdown(const std::string& text, bool translit = false) {
  return CompileDocument(text, DocumentKind::Markdown, "doc.md", SourceOptions{translit});
}

// A book line for reading: its characters in UTF-8, the emphases as <b>
// (first: strong), <i> (second: emphasis) and <c> (third: code).
std::string Readable(const std::string& line) {
  // The tags exist only in this readable form. A literal "<b>" in the book's text comes out the
  // same as the code for strong, as in the "html" case, so a case that must tell them apart needs
  // the raw line instead.
  std::string out;
  for (char ch : line) {
    const uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      case kEmph1On:
        out += "<b>";
        break;
      case kEmph1Off:
        out += "</b>";
        break;
      case kEmph2On:
        out += "<i>";
        break;
      case kEmph2Off:
        out += "</i>";
        break;
      case kEmph3On:
        out += "<c>";
        break;
      case kEmph3Off:
        out += "</c>";
        break;
      default:
        // The expected lines are UTF-8 literals while the book holds one CP437 byte for a
        // character, so each other byte is converted before the comparison.
        out += Cp437ToUtf8(c);
    }
  }
  return out;
}

// The true asks for lines with their emphasis codes still in them, which Readable needs to write
// its tags. The word comparison further down passes false, since only the words count there.
std::vector<std::string> BookLines(const CompiledDocument& book) {
  std::vector<std::string> lines;
  for (const std::string& line : ExtractAll(*book.image, true)) lines.push_back(Readable(line));
  return lines;
}

// `lines` is the whole book as BookLines gives it, blank lines included, so a case fails on an
// extra line as well as on a wrong one. `name` is free text that CaseName turns into part of the
// test's name.
struct LayoutCase {
  const char* name;
  std::string markdown;
  std::vector<std::string> lines;
};

// A rule of `n` pieces `piece`.
std::string Rule(int n, const std::string& piece = "\u2500") {
  // The piece is a string because a line-drawing character takes three bytes in UTF-8, so the
  // count-and-char constructor of std::string cannot repeat it.
  std::string rule;
  for (int i = 0; i < n; ++i) rule += piece;
  return rule;
}

// The widths rest on a text width of 76 columns. In the right margin case the first line is 72
// columns up to "xi"; " abcd" would make it 77, one too many, so it wraps. A heading's rule is as
// long as its shown text, 19 for "2.16.1 (2023-02-17)", but stops at 76. A line that would begin
// with "[X" or "-C-" gets an emphasis-off code in front, so its first bytes are no longer a link
// or a command. Footnotes are numbered by first reference, and a later chapter reuses the number.
const LayoutCase kLayoutCases[] = {
    {"title heading",
     "# Title\n\ntext\n",
     {"<b>Title</b>", "\u2550\u2550\u2550\u2550\u2550", "", "text"}},
    {"chapter headings",
     "## One\n\na\n\n## Two\n\nb\n",
     {"<b>One</b>", "\u2500\u2500\u2500", "", "a", "", "<b>Two</b>", "\u2500\u2500\u2500", "",
      "b"}},
    {"lower heading", "## Sub *part*\n\nx\n", {"<b>Sub </b><i>part</i>", "--------", "", "x"}},
    {"levels below the chapters",
     "## A\n\n### B\n\n#### C\n\n##### D\n\n## E\n",
     {"<b>A</b>", "\u2500", "", "<b>B</b>", "-", "", "<i>C</i>", "", "<i>D</i>", "", "<b>E</b>",
      "\u2500"}},
    {"a link in a heading shows its text",
     "## [2.16.1](https://github.com/o/r/compare/v2.16.0...v2.16.1) (2023-02-17)\n\nx\n\n"
     "## [Notes](#notes)\n",
     {"<b>2.16.1 (2023-02-17)</b>", Rule(19), "", "x", "", "<b>Notes</b>", Rule(5)}},
    {"a rule no wider than the text",
     "# " + std::string(90, 'x') + "\n",
     {"<b>" + std::string(90, 'x') + "</b>", Rule(76, "\u2550")}},
    {"wrapped at the width",
     "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
     "sigma tau.\n",
     {"Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi",
      "omicron pi rho sigma tau."}},
    {"a right margin as wide as the left",
     "Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi abcd efg.\n",
     {"Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi", "abcd efg."}},
    {"soft and hard breaks", "one\ntwo  \nthree\\\nfour\n", {"one two", "three", "four"}},
    {"long word alone", "a " + std::string(100, 'x') + " b\n", {"a", std::string(100, 'x'), "b"}},
    {"emphases", "*em* **strong** `code` ~~gone~~\n", {"<i>em</i> <b>strong</b> <c>code</c> gone"}},
    {"nesting keeps the inner text",
     "**bold `code` _it_ more**\n",
     {"<b>bold </b><c>code</c><b> </b><i>it</i><b> more</b>"}},
    {"emphasis across a wrap",
     "**Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron** pi\n",
     {"<b>Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi</b>",
      "<b>omicron</b> pi"}},
    {"lists three deep",
     "- a\n  - b\n    - c\n- d\n",
     {"\u2219 a", "  - b", "    \u00b7 c", "\u2219 d"}},
    {"numbers aligned", "9. nine\n10. ten\n", {" 9. nine", "10. ten"}},
    {"loose list", "- a\n\n- b\n", {"\u2219 a", "", "\u2219 b"}},
    {"task items", "- [ ] todo\n- [x] done\n", {"[ ] todo", "[x] done"}},
    {"hanging indent",
     "- Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi\n",
     {"\u2219 Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi",
      "  omicron pi"}},
    {"quotes", "> a\n>\n> > b\n\nc\n", {"\u2502 a", "\u2502", "\u2502 \u2502 b", "", "c"}},
    {"code as written",
     "```\n[X:prog]\n-C-x\na\tb  *c*\n" + std::string(100, 'y') + "\n```\n",
     {"  [X:prog]", "  -C-x", "  a       b  *c*", "  " + std::string(100, 'y')}},
    {"indented code", "text\n\n    code *x*\n", {"text", "", "  code *x*"}},
    {"text that reads as another line",
     "\\[X:prog] and\n\n-C- more\n",
     {"</b>[X:prog] and", "", "</b>-C- more"}},
    {"links",
     "[text](http://x.org) <http://y.org> https://z.org [top](#top) <a@b.cd>\n",
     {"text (http://x.org) http://y.org https://z.org top a@b.cd"}},
    {"images", "![a *cat*](cat.png) ![](x.png)\n", {"[image: a <i>cat</i>] [image]"}},
    {"footnotes at the chapter's end",
     "## A\n\nx[^n] y[^m]\n\n## B\n\nz[^m]\n\n[^m]: Em.\n[^n]: En.\n",
     {"<b>A</b>", "\u2500", "", "x[1] y[2]", "", "[1] En.", "", "[2] Em.", "", "<b>B</b>", "\u2500",
      "", "z[2]"}},
    {"entities", "&eacute; &amp; &#65; &lt;\n", {"\u00e9 & A <"}},
    {"the hidden character shows", "a \u263b b \u263a\n", {"a \u263b b \u263a"}},
    {"html",
     "<!-- gone -->\n\n<div>kept</div>\n\na <b>b</b><!-- c --> d\n",
     {"<div>kept</div>", "", "a <b>b</b> d"}},
    {"html logo",
     "<p align=\"center\">\n  <img src=\"logo.png\" alt=\"Logo\" width=\"200\">\n</p>\n\nx\n",
     {"[image: Logo]", "", "x"}},
    {"html images alone and linked",
     "<p><img src=a.png alt='Build'> <a href=\"u\"><img src=\"b.svg\"/></a></p>\n\n"
     "<div>\n<IMG SRC=c ALT=Chat><br>\n</div>\n",
     {"[image: Build] [image]", "", "[image: Chat]"}},
    {"html image inline",
     "See <img src=\"s.png\" alt=\"a shot\"> here.\n",
     {"See [image: a shot] here."}},
    {"html beside an image stays",
     "<div>Logo <img src=\"l.png\" alt=\"L\"></div>\n",
     {"<div>Logo <img src=\"l.png\" alt=\"L\"></div>"}},
    {"thematic break", "a\n\n---\n\nb\n", {"a", "", Rule(76), "", "b"}},
    {"table",
     "| a | b | c |\n|:--|:-:|--:|\n| one | two | three |\n",
     {"\u250c\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500"
      "\u2500\u2500\u2500\u2500\u2500\u2510",
      "\u2502 <b>a</b>   \u2502  <b>b</b>  \u2502     <b>c</b> \u2502",
      "\u251c\u2500\u2500\u2500\u2500\u2500\u253c\u2500\u2500\u2500\u2500\u2500\u253c\u2500\u2500"
      "\u2500\u2500\u2500\u2500\u2500\u2524",
      "\u2502 one \u2502 two \u2502 three \u2502",
      "\u2514\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500"
      "\u2500\u2500\u2500\u2500\u2500\u2518"}},
};

class MarkdownLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The ASSERT ends the test before the image is read, and prints the compiler's own message as the
// reason. Lines are compared as whole vectors, so their number and order count too.
TEST_P(MarkdownLayoutTest, GivesTheBookLines) {
  const CompiledDocument book = Markdown(GetParam().markdown);
  ASSERT_TRUE(book.ok) << book.diag.Message();
  EXPECT_EQ(BookLines(book), GetParam().lines);
}

// GoogleTest takes only letters, digits and underscores in a parameter's name and needs each name
// to be unique, so two cases must not have names that CaseName maps to the same word.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// The columns a line takes on screen, its characters counted once.
int Columns(const std::string& line) {
  // This works on raw book lines, where a character is one byte and an emphasis code is a byte
  // that takes no column. A bold "a" is three bytes but one column. A line from Readable would be
  // counted wrongly, since its tags and UTF-8 bytes would all count.
  int n = 0;
  for (char c : line) n += !IsStyleCode(static_cast<uint8_t>(c));
  return n;
}

// Prose fills the screen less a margin on either side and never needs the sideways shift;
// a table wider than the screen is fitted by wrapping its cells.
TEST(MarkdownTest, EveryLineFitsBesideTheMargin) {
  // Words whose index is a multiple of 7 end in two spaces and a newline, a hard break; the others
  // are joined by spaces. The paragraph so mixes forced line ends with running text.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + (i % 7 ? " " : "  \n");
  text += "\n| " + std::string(60, 'h') + " | b | c | d | e |\n|-|-|-|-|-|\n";
  for (int row = 0; row < 3; ++row)
    text += "| " + text.substr(0, 170) + " | two words | x | y | " + std::string(90, 'z') + " |\n";
  // Four nested containers, quote, list, quote and numbered list, each put a marker in front of
  // the text. Those markers have to come out of the same 76 columns, so text that wraps here must
  // allow for them.
  text += "\n> - > 1. " + text.substr(0, 300) + "\n";
  const CompiledDocument book = Markdown(text);
  ASSERT_TRUE(book.ok) << book.diag.Message();
  // The limit of 76 below belongs to this margin: 2 columns on the left, 2 left free on the right
  // and 76 of text make a screen of 80. A change to the margin changes that limit.
  EXPECT_EQ(book.image->LeftMargin(), 2);
  for (const std::string& line : ExtractAll(*book.image, true))
    EXPECT_LE(Columns(line), 76) << Readable(line);
}

TEST(MarkdownTest, TitleSectionsAndMenuComeFromTheHeadings) {
  // The text before the first "##" makes a chapter of its own under the title's name, so two
  // chapter headings give three menu entries. "### Detail" is a level too low to give one.
  const CompiledDocument book =
      Markdown("# The Guide\n\nIntro.\n\n## Install\n\na\n\n### Detail\n\nb\n\n## Use\n\nc\n");
  ASSERT_TRUE(book.ok) << book.diag.Message();
  const BookImage& image = *book.image;
  EXPECT_EQ(image.Title(), "The Guide");
  ASSERT_EQ(image.MenuCount(), 3);
  EXPECT_EQ(image.MenuEntryText(1), "The Guide");
  EXPECT_EQ(image.MenuEntryText(2), "Install");
  EXPECT_EQ(image.MenuEntryText(3), "Use");
  const std::vector<std::string> lines = BookLines(book);
  // Sections, menu entries and book lines are numbered from 1, while the vector starts at 0, hence
  // the "- 1" below. With at() a wrong section start throws instead of reading outside the vector.
  EXPECT_EQ(image.SectionFirst(1), 1);
  EXPECT_EQ(lines.at(image.SectionFirst(2) - 1), "<b>Install</b>");
  EXPECT_EQ(lines.at(image.SectionFirst(3) - 1), "<b>Use</b>");
}

// A menu entry is a heading's text without its links' addresses; one
// longer than the menu shows is cut at a word's end where one is near, and
// ".." shows the cut.
TEST(MarkdownTest, MenuEntriesShowLinkTextAndAreCutAtAWord) {
  // Only the second and third headings are cut, so two warnings are expected: the first is long in
  // the source, but its link address does not count towards the entry.
  const CompiledDocument book = Markdown(
      "## [2.16.1](https://github.com/o/r/compare/v2.16.0...v2.16.1) (2023-02-17)\n\na\n\n"
      "## Building Node.js with FIPS-compliant OpenSSL for testing\n\nb\n\n## " +
      std::string(45, 'x') + "\n\nc\n");
  ASSERT_TRUE(book.ok) << book.diag.Message();
  ASSERT_EQ(book.image->MenuCount(), 3);
  EXPECT_EQ(book.image->MenuEntryText(1), "2.16.1 (2023-02-17)");
  // "Building Node.js with FIPS-compliant" is 36 characters and 38 with the dots; adding "
  // OpenSSL" would pass 40. The run of 45 x has no word end to cut at, so 38 of them are kept and
  // the dots bring it to exactly 40.
  EXPECT_EQ(book.image->MenuEntryText(2), "Building Node.js with FIPS-compliant..");
  EXPECT_EQ(book.image->MenuEntryText(3), std::string(38, 'x') + "..");
  ASSERT_EQ(book.diag.Warnings().size(), 2u);
  EXPECT_EQ(book.diag.Warnings()[0],
            "doc.md:5: warning: the menu entry is cut to 40 characters: \"Building Node.js with "
            "FIPS-compliant..\"");
}

TEST(MarkdownTest, TitleFromFrontMatterAndCutWithAWarning) {
  // The front matter's title wins over the "#" heading, and the heading still appears as the first
  // line of the text. The front matter itself leaves no line in the book.
  const CompiledDocument front =
      Markdown("---\ntitle: \"Front\"\nauthor: x\n---\n# Heading\n\ntext\n");
  ASSERT_TRUE(front.ok) << front.diag.Message();
  EXPECT_EQ(front.image->Title(), "Front");
  EXPECT_EQ(BookLines(front).at(0), "<b>Heading</b>");

  // Here the title comes from a heading that is not the first thing in the document, and the
  // warning gives that heading's line, 3. A title is cut at 30 characters without the dots a menu
  // entry gets. The rfind with position 0 tests for a prefix only, so the rest of the warning may
  // change freely.
  const CompiledDocument longTitle = Markdown("text\n\n# " + std::string(40, 't') + "\n");
  ASSERT_TRUE(longTitle.ok) << longTitle.diag.Message();
  EXPECT_EQ(longTitle.image->Title(), std::string(30, 't'));
  ASSERT_EQ(longTitle.diag.Warnings().size(), 1u);
  EXPECT_EQ(longTitle.diag.Warnings()[0].rfind("doc.md:3: warning: the title is cut to 30", 0), 0u)
      << longTitle.diag.Warnings()[0];

  // With neither front matter nor a heading, the title falls back to the file name without its
  // ending, and no chapters means no menu at all.
  const CompiledDocument none = Markdown("just text\n");
  ASSERT_TRUE(none.ok) << none.diag.Message();
  EXPECT_EQ(none.image->Title(), "doc");
  EXPECT_EQ(none.image->MenuCount(), 0);
}

TEST(MarkdownTest, MoreChaptersThanTheMenuHoldsAreNeverRefused) {
  std::string text;
  // 150 is above both limits checked below, 56 menu entries and 140 sections, so one document goes
  // past the two of them at once. The menu takes the first chapters in order, which is why entry
  // 56 is "Chapter 56".
  for (int i = 1; i <= 150; ++i) text += "## Chapter " + std::to_string(i) + "\n\nText.\n\n";
  const CompiledDocument book = Markdown(text);
  ASSERT_TRUE(book.ok) << book.diag.Message();
  EXPECT_EQ(book.image->MenuCount(), 56);
  EXPECT_EQ(book.image->SectionCount(), 140);
  EXPECT_EQ(book.image->MenuEntryText(56), "Chapter 56");
  ASSERT_FALSE(book.diag.Warnings().empty());
  EXPECT_NE(book.diag.Warnings()[0].find("150 chapters and the contents menu holds 56"),
            std::string::npos)
      << book.diag.Warnings()[0];
  // Every chapter's text is there all the same.
  const std::vector<std::string> lines = BookLines(book);
  // Chapter 150 has neither a menu entry nor a section of its own, so finding its heading among
  // the lines shows that going past the limits costs navigation and not text.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "<b>Chapter 150</b>"), lines.end());
}

// The words of a text, in order: runs of ASCII letters and digits.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, which would otherwise never be pushed. Punctuation,
  // emphasis codes and line drawing all act as separators, so "v2.16" gives "v2" and "16" on both
  // sides of the comparison.
  for (char c : text + " ") {
    // Bytes above 127 are negative where char is signed, and isalnum is undefined for those, so
    // the cast is needed.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// The parser library's own rendering of a document as plain text,
// transliterated as the book is.
std::string ReferenceText(const std::string& markdown) {
  // The extensions must be registered before they are looked up by name below, or the lookup finds
  // nothing to attach.
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
  // The reference has to read the same syntax as the book does. Without "table", for example, the
  // bars and dashes of a table would stay in a plain paragraph.
  for (const char* name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  cmark_parser_feed(parser, markdown.data(), markdown.size());
  cmark_node* document = cmark_parser_finish(parser);
  // A width of 0 turns off wrapping. The returned buffer belongs to the caller, as do the document
  // and the parser, so all three are released below once the text has been decoded.
  char* rendered = cmark_render_plaintext(document, CMARK_OPT_DEFAULT, 0);
  std::u32string text;
  size_t bad = 0;
  DecodeUtf8(rendered, text, bad);
  free(rendered);
  cmark_node_free(document);
  cmark_parser_free(parser);
  // The book in the test is compiled with transliteration on. Where that puts ASCII letters or
  // digits in place of a character, the words would differ unless the reference goes through the
  // same step.
  Transliterate(text);
  return EncodeUtf8(text);
}

// The book's text as the document has it: a table row whose cells were
// wrapped into several lines read cell by cell.
std::string ReadingOrder(const std::vector<std::string>& lines) {
  // These are raw CP437 bytes for │, ┌, ├ and └, so the lines must come straight from ExtractAll
  // and not through Readable.
  const std::string bar = "\xB3", top = "\xDA", rule = "\xC3", bottom = "\xC0";
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A table is known by a top left corner in the first column. One inside a quote or a list
    // starts with something else and is passed on line by line like ordinary text.
    if (!lines[i].starts_with(top)) {
      text += lines[i] + "\n";
      continue;
    }
    // The rows: the lines between two rules; in a table without rules
    // between its body rows, each body line is a row.
    std::vector<std::vector<std::string>> rows(1);
    int rules = 0;
    // The loop steps over the top rule first and stops on the bottom one, which the outer loop's
    // own increment then skips. Each rule between them opens a new group, and rows starts with one
    // group for the header, so there is always a group to add to.
    for (++i; i < lines.size() && !lines[i].starts_with(bottom); ++i)
      if (lines[i].starts_with(rule)) {
        ++rules, rows.emplace_back();
      } else {
        rows.back().push_back(lines[i]);
      }
    // One rule means it only parts the header from the body, and all body lines landed in one
    // group. Left so, two rows "a | b" and "c | d" would be read as one row of wrapped cells, "a
    // c" then "b d", and the words would come out of order.
    if (rules == 1 && rows.size() == 2 && rows[1].size() > 1) {
      // The copy is needed because pop_back destroys the group before its lines are added again,
      // each as a row.
      std::vector<std::string> body = rows[1];
      rows.pop_back();
      for (const std::string& line : body) rows.push_back({line});
    }
    for (const auto& row : rows) {
      std::vector<std::string> cells;
      for (const std::string& line : row) {
        size_t cell = 0;
        // The search starts at 1 to pass the opening bar; each later bar closes a cell. Lines of
        // one row add to the same cells: "│ one two │ x │" followed by "│ three │ │" gives "one
        // two three" and then "x", where reading line by line would put "x" before "three".
        for (size_t at = 1, next; (next = line.find(bar, at)) != std::string::npos; at = next + 1) {
          // The first line of a row creates the cells and the lines after it find them there, so
          // the text of a wrapped cell is joined in order.
          if (cells.size() <= cell) cells.emplace_back();
          cells[cell++] += line.substr(at, next - at) + " ";
        }
      }
      for (const std::string& cell : cells) text += cell + "\n";
    }
  }
  return text;
}

class RealDocumentTest : public ::testing::TestWithParam<const char*> {};

// Every word of the document's text is in the book, in the same order (the
// book may add some: link addresses, "image").
TEST_P(RealDocumentTest, KeepsEveryWordInOrder) {
  std::ifstream in(std::string(TOME_SOURCE_DIR) + "/" + GetParam(), std::ios::binary);
  std::stringstream markdown;
  markdown << in.rdbuf();
  // A path that cannot be opened leaves the stream empty, so this also catches a missing document
  // before anything is compiled.
  ASSERT_FALSE(markdown.str().empty());
  const CompiledDocument book = Markdown(markdown.str(), true);
  ASSERT_TRUE(book.ok) << book.diag.Message();
  const std::string bookText = ReadingOrder(ExtractAll(*book.image, false));
  const std::vector<std::string> expected = Words(ReferenceText(markdown.str()));
  const std::vector<std::string> got = Words(bookText);
  // The expected words must be a subsequence of the book's. `at` only moves forward: for expected
  // "a b", a book with "a image b" passes and one with "b a" fails. Taking the earliest match is
  // enough, since a later one would leave fewer words for the rest.
  size_t at = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    while (at < got.size() && got[at] != expected[i]) ++at;
    // The word named here may come after the one really lost, because a missing word can be
    // matched by a later copy of itself and the search then runs out further on.
    ASSERT_LT(at, got.size()) << "word " << i << " \"" << expected[i]
                              << "\" is missing or out of order";
    // Stepping past the match makes a repeated word need its own copy in the book each time.
    ++at;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, RealDocumentTest,
                         ::testing::Values("README.md", "docs/book-source.md"),
                         [](const auto& info) { return CaseName(info.param); });

// A code line longer than a book line holds goes on in the next line, with
// a warning at its place: nothing of it is lost.
TEST(MarkdownTest, ACodeLineTooLongForABookLineGoesOn) {
  const std::string code(300, 'c');
  const CompiledDocument book = Markdown("text\n\n```\n" + code + "\n```\n");
  ASSERT_TRUE(book.ok) << book.diag.Message();
  // The first piece is the indent of 2 and 252 characters, 254 columns in all; the other 48 follow
  // with the same indent. The 300 in the warning counts the line as written, without the indent.
  EXPECT_EQ(BookLines(book), (std::vector<std::string>{"text", "", "  " + code.substr(0, 252),
                                                       "  " + code.substr(252)}));
  ASSERT_EQ(book.diag.Warnings().size(), 1u);
  EXPECT_EQ(book.diag.Warnings()[0],
            "doc.md:4: warning: a line of 300 characters goes on in the next line: a book line "
            "holds 255");
}

TEST(MarkdownTest, DumpCompilesBackToTheSameBook) {
  // The document gathers things a dump could get wrong: a line-drawing character inside a table
  // cell, text and code that look like a link or a command, a quote, a footnote and a menu of
  // chapters.
  const CompiledDocument book = Markdown(
      "# T\n\n## A\n\n| x | y |\n|--|--|\n| \u2500 | *b* |\n\n\\[X:p] text\n\n```\n-C-\n```\n\n"
      "## B\n\n> q[^1]\n\n[^1]: n\n");
  ASSERT_TRUE(book.ok) << book.diag.Message();
  // The dump is book source, so it is compiled as that kind, and under another name. The images
  // can only match if the dump carries over what was derived from the first document, such as the
  // title and the "Made from" line.
  const CompiledDocument again =
      CompileDocument(DumpBook(*book.image), DocumentKind::BookSource, "dump.tome");
  ASSERT_TRUE(again.ok) << again.diag.Message();
  EXPECT_TRUE(std::ranges::equal(book.image->bytes, again.image->bytes));
}

struct ErrorCase {
  const char* name;
  std::string markdown;
  std::string message;  // the whole first message
};

// Places are line and column from 1, the column counted in characters of the line: "Name: " takes
// six, so the first Cyrillic letter is at 7. The NUL case needs its s suffix, or the string would
// end at the zero byte. 17,000 list items make a line each, and the error names 16,801, the first
// one past the limit. An empty document has no line to name, so that message starts with the
// program's name.
const ErrorCase kErrorCases[] = {
    {"invalid utf-8", "fine\nab\xFF\n", "doc.md:2:3: invalid UTF-8"},
    {"nul byte", "a\nx\0y\n"s, "doc.md:2:2: control character U+0000 in the document"},
    {"one error a line", "ok\nName: \u0418\u0432\u0430\u043d\n",
     "doc.md:2:7: \u0418 (U+0418), \u0432 (U+0432), \u0430 (U+0430) and \u043d (U+043D) have no "
     "CP437 form"},
    // An entity is not found as written: the column is its text's.
    {"entity without a form", "x &#x2603; y\n", "doc.md:1:1: \u2603 (U+2603) has no CP437 form"},
    {"too many lines", Repeat("- x\n", 17000), "doc.md:16801: the book has more than 16,800 lines"},
    {"empty", "", "tomebind: doc.md is empty"},
    {"only blanks", "\n \n\t\n", "doc.md: the document has no text"},
};

class MarkdownErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MarkdownErrorTest, NamesThePlace) {
  const CompiledDocument book = Markdown(GetParam().markdown);
  ASSERT_FALSE(book.ok);
  const std::string message = book.diag.Message();
  // Only the first line of the message is compared. When there is a single line, find returns npos
  // and substr gives the whole message.
  EXPECT_EQ(message.substr(0, message.find('\n')), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// Input that a fuzzer would try: a sound book or a message with the place,
// never a crash or a hang.
TEST(MarkdownTest, BadInputGivesASoundBookOrAPlace) {
  // Each list item is indented two spaces more than the one before, up to 1,998, so the list is
  // 1,000 levels deep and about a megabyte long. The quote reaches the same depth in a single
  // line.
  std::string deepList, deepQuote(1000, '>');
  for (int i = 0; i < 1000; ++i) deepList += std::string(static_cast<size_t>(i) * 2, ' ') + "- x\n";
  deepQuote += " deep\n";
  // One cell of 1,048,576 characters must be fitted to the screen, and the 1,000 bars after it
  // offer far more cells than the two columns of the header.
  std::string wideRow =
      "| a | b |\n|-|-|\n| " + std::string(1 << 20, 'w') + " | " + std::string(1000, '|') + " |\n";
  const std::string inputs[] = {
      deepList,
      deepQuote,
      wideRow,
      "```\nnever closed\n",
      "<div><p><b>soup</i></div><script>x</p>&bogus; &#xFFFFFF; <<<>>>\n",
      "# a\n## b\n### c\n## d\n# e\n",
      std::string(5000, '[') + std::string(5000, '*'),
  };
  // Either outcome passes, so the compiler is free to start accepting or refusing one of these
  // inputs. A refusal must begin with the document's name, and a hang shows only as a test that
  // does not end.
  for (const std::string& input : inputs) {
    const CompiledDocument book = Markdown(input);
    if (book.ok) {
      EXPECT_GE(book.image->LineCount(), 1);
    } else {
      EXPECT_EQ(book.diag.Message().rfind("doc.md", 0), 0u) << book.diag.Message();
    }
  }
}

// The information box of a book made from a document: the title, the
// front matter's fields, and the file with its size in lines.
TEST(DocumentInfoTest, TellsTitleFieldsFileAndSize) {
  // Line counts are those of the source: a last line without a newline counts, and so does the
  // front matter, which makes 9 for doc.md. The description stands without a label and the
  // unlisted field "tags" is left out. A plain text book keeps the ending in its title. The long
  // name is cut to 39 characters in the last line, so that the size after it still fits: 10 + 39 +
  // 9 = 58.
  const struct {
    std::string name;
    DocumentKind kind;
    std::string text;
    std::vector<std::string> info;
  } cases[] = {
      {"README.md",
       DocumentKind::Markdown,
       "# Guide\n\ntext\n",
       {"Guide", "", "Made from README.md (3 lines)"}},
      {"notes.txt",
       DocumentKind::PlainText,
       "one line",
       {"notes.txt", "", "Made from notes.txt (1 line)"}},
      {"big.txt",
       DocumentKind::PlainText,
       Repeat("a\n", 1234),
       {"big.txt", "", "Made from big.txt (1,234 lines)"}},
      {"doc.md",
       DocumentKind::Markdown,
       "---\ntitle: T\nauthor: \"A. Writer\"\ndate: 2024-05-01\nversion: 1.2\n"
       "description: What it is\ntags: x\n---\ntext\n",
       {"T", "Author: A. Writer", "Date: 2024-05-01", "Version: 1.2", "What it is", "",
        "Made from doc.md (9 lines)"}},
      {std::string(60, 'n') + ".txt",
       DocumentKind::PlainText,
       "x\n",
       {std::string(30, 'n'), "", "Made from " + std::string(39, 'n') + " (1 line)"}},
  };
  for (const auto& c : cases) {
    const CompiledDocument book = CompileDocument(c.text, c.kind, c.name);
    ASSERT_TRUE(book.ok) << c.name << ": " << book.diag.Message();
    const BookImage& b = *book.image;
    std::vector<std::string> info;
    // The number of lines is a byte in the image and the lines are numbered from 1. Reading them
    // from there checks what was stored and not just what the compiler reported.
    for (int i = 1; i <= b.Byte(offset::kInfoCount); ++i)
      info.push_back(b.String(offset::InfoLine(i), kInfoLineMax));
    EXPECT_EQ(info, c.info) << c.name;
  }
}

// With --translit, a character that has no form at all shows as "?", with
// one warning a line naming each such character once.
TEST(MarkdownTest, TranslitWarnsOnceALineOfCharactersShownAsQuestionMarks) {
  const CompiledDocument book = Markdown(
      "Party \U0001F389 and \U0001F389 \u2728\n\nOne \U0001F389.\n\n- \u2728 \u2728\n", true);
  ASSERT_TRUE(book.ok) << book.diag.Message();
  EXPECT_EQ(BookLines(book).front(), "Party ? and ? ?");
  // The first line has three question marks but one warning with two characters, since the
  // repeated one is named once. That holds within a line only: both characters are named again for
  // the later lines they appear in.
  EXPECT_EQ(
      book.diag.Warnings(),
      (std::vector<std::string>{
          "doc.md:1: warning: \U0001F389 (U+1F389) and \u2728 (U+2728) have no CP437 form nor "
          "a nearest one: they show as ?",
          "doc.md:3: warning: \U0001F389 (U+1F389) has no CP437 form nor a nearest one: it "
          "shows as ?",
          "doc.md:5: warning: \u2728 (U+2728) has no CP437 form nor a nearest one: it shows as "
          "?"}));
}

// A gzip-compressed document reads as the document it holds; one of
// several members as all of them; damaged data is named as such.
TEST(CompressedDocumentTest, ReadsAsTheDocumentItHolds) {
  // "# Guide\n\nSome *text*.\n" and "more\n", each as gzip writes it.
  const std::string guide =
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\x53\x56\x70\x2F\xCD\x4C\x49\xE5\xE2\x0A\xCE"
      "\xCF\x4D\x55\xD0\x2A\x49\xAD\x28\xD1\xD2\xE3\x02\x00\x32\x43\x5D\xEE\x16\x00\x00\x00"s;
  // Both literals need the s suffix, because gzip data holds zero bytes: the fourth byte of the
  // header is one already, and a plain literal would end there.
  const std::string more =
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\xCB\xCD\x2F\x4A\xE5\x02\x00\x76\x69\xEF\x6B"
      "\x05\x00\x00\x00"s;
  const CompiledDocument markdown = CompileDocument(guide, DocumentKind::Markdown, "README.md.gz");
  ASSERT_TRUE(markdown.ok) << markdown.diag.Message();
  EXPECT_EQ(markdown.image->Title(), "Guide");
  EXPECT_EQ(BookLines(markdown).back(), "Some <i>text</i>.");

  // The two members are simply joined, as gzip allows. A reader that stopped at the end of the
  // first would lose the line "more".
  const CompiledDocument two = CompileDocument(guide + more, DocumentKind::PlainText, "log.gz");
  ASSERT_TRUE(two.ok) << two.diag.Message();
  EXPECT_EQ(ExtractAll(*two.image, false),
            (std::vector<std::string>{"# Guide", "", "Some *text*.", "more"}));

  // The first input breaks off inside the compressed data of the 42-byte file; the second keeps
  // the 10-byte header and two bytes of data and then goes on with garbage. Both still start like
  // gzip, so they must be refused as damaged and not read as text.
  for (const std::string& damaged : {guide.substr(0, 30), guide.substr(0, 12) + "xxxxxxxxxxxx"}) {
    const CompiledDocument bad = CompileDocument(damaged, DocumentKind::PlainText, "log.gz");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.diag.Message(), "tomebind: log.gz is damaged compressed data");
  }
}

// The kind of a document follows its name's ending, in any case.
TEST(DocumentKindTest, FollowsTheNameInAnyCase) {
  // A ".gz" is taken off first and the ending before it decides, so "README.md.gz" is Markdown.
  // "md" has no dot and so no ending, and in "dir.md/notes" the ending belongs to the directory.
  const struct {
    const char* name;
    DocumentKind kind;
  } cases[] = {{"a.md", DocumentKind::Markdown},
               {"README.MD", DocumentKind::Markdown},
               {"x.Markdown", DocumentKind::Markdown},
               {"b.tome", DocumentKind::BookSource},
               {"B.TOME", DocumentKind::BookSource},
               {"c.txt", DocumentKind::PlainText},
               {"md", DocumentKind::PlainText},
               {"dir.md/notes", DocumentKind::PlainText},
               {"README.md.gz", DocumentKind::Markdown},
               {"b.tome.GZ", DocumentKind::BookSource},
               {"changelog.Debian.gz", DocumentKind::PlainText},
               {"x.gz", DocumentKind::PlainText}};
  // The second argument is the kind for a name that does not tell one, so the plain text results
  // for names such as "x.gz" come from here.
  for (const auto& c : cases)
    EXPECT_EQ(KindOfName(c.name, DocumentKind::PlainText), c.kind) << c.name;
}

}  // namespace
}  // namespace tome
