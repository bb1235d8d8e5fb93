// Plain text through the compiler: where emphasis marks act and where they
// are characters, @include FILE verbatim, every error of a run reported, and
// --translit.
#include <gtest/gtest.h>

#include "tests/tools/tool_test_support.h"
#include "tools/diagnostics.h"
#include "platform/utf8.h"
#include "tools/document_compiler.h"

namespace tome {
namespace {

using namespace std::string_literals;

struct MarkCase {
  const char* name;
  const char* source;
  const char* shown;  // the line with emphasis codes shown as < and >
};

// The opening codes 6, 16 and 3 all become < and the closing codes 5, 17 and 4 become >, so a case
// shows where a mark acts, not which style it gives.
std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) out += c == 6 || c == 16 || c == 3 ? "<" : c == 5 || c == 17 || c == 4 ? ">" : std::string(1, c);
  return out;
}

// In "close needs word end" the second star has b right after it and stays a character, so the
// emphasis runs on to the third star. In the last two cases the backslash decides: an escaped star
// is plain text, while \x06 and \x05 put the codes in directly.
const MarkCase kMarkCases[] = {
    {"word", "a *bold* word", "a <bold> word"},
    {"all three", "*b* _i_ ~u~", "<b> <i> <u>"},
    {"several words", "_read this first_.", "<read this first>."},
    {"punctuation around", "(*see*), \"_that_\"", "(<see>), \"<that>\""},
    {"snake case", "LC_ALL, LC_foo", "LC_ALL, LC_foo"},
    {"inside words", "file*names and snake_case_names", "file*names and snake_case_names"},
    {"glob", "\"*g*.h\"", "\"*g*.h\""},
    {"lone marks", "3 * 4 = 12 ~ about _", "3 * 4 = 12 ~ about _"},
    {"run of marks", "*****************", "*****************"},
    {"framed notice", "** NOTICE **", "** NOTICE **"},
    {"double marks", "**not bold**", "**not bold**"},
    {"unclosed", "a *b", "a *b"},
    {"home dir", "~/.bashrc and ~user", "~/.bashrc and ~user"},
    {"close needs word end", "*a*b c*", "<a*b c>"},
    {"mark beside mark", "_*x*_", "_*x*_"},
    {"escaped stays", "\\*not\\*", "*not*"},
    {"style code escape", "\\x06raw\\x05", "<raw>"},
};

class MarkRuleTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkRuleTest, MarksActOnlyAtWordEdges) {
  ScratchDir dir;
  const Compiled book = CompileText(std::string(GetParam().source) + "\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  // keepCodes has to be true here, because the codes are what Shown turns into brackets.
  EXPECT_EQ(Shown(ExtractAll(*book.image, true).at(0)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkRuleTest, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// The included title line and backslashes stay text, and the star after the include acts again, so
// verbatim ends with the included file.
TEST(PlainTextTest, IncludeVerbatimTakesEveryLineAsItStands) {
  ScratchDir dir;
  dir.Write("LICENSE", "@title not a directive\n*stars* and \\ back\\slashes_\n  indented\n");
  const Compiled book = CompileText("@title T\nbefore\n@include LICENSE verbatim\nafter *x*\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_EQ(ExtractAll(*book.image, true),
            (std::vector<std::string>{"before", "@title not a directive",
                                      "*stars* and \\ back\\slashes_", "  indented",
                                      "after \x06x\x05"}));
}

// A plain text's line longer than a book line goes on in the next line,
// with a warning, instead of failing the whole text.
TEST(PlainTextTest, ALongLineGoesOnInTheNextLine) {
  ScratchDir dir;
  dir.Write("long.txt", "short\n" + std::string(255, 'a') + "\tb" + std::string(300, 'c') + "\n");
  const Compiled book = CompileText("@title T\n@include long.txt verbatim\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  // The tab after 255 characters is one blank, to the next multiple of 8.
  const std::string line = std::string(255, 'a') + " b" + std::string(300, 'c');
  EXPECT_EQ(ExtractAll(*book.image, false),
            (std::vector<std::string>{"short", line.substr(0, 255), line.substr(255, 255),
                                      line.substr(510)}));
}

// @wrap joins the lines of a paragraph and breaks them again at the width
// less a margin on either side (60 columns beside a margin of 10); emphasis works across the joined lines; blank lines, a
// leading blank or a list mark start a new line; errors keep their places.
TEST(PlainTextTest, WrapReflowsParagraphs) {
  ScratchDir dir;
  const Compiled book = CompileText(
      "@title T\n@margin 10\n@wrap\n@section S\n"
      "Alpha beta gamma *delta epsilon\nzeta* eta theta iota kappa lambda mu nu xi omicron pi\n"
      "rho sigma.\n\n"
      "- item alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu\n"
      "  kept as a line\n"
      "[X:prog]a link stands alone\n"
      "@wrap off\nas written\n",
      dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_EQ(ExtractAll(*book.image, true),
            (std::vector<std::string>{
                "Alpha beta gamma \x06" "delta epsilon zeta\x05 eta theta iota kappa",
                "lambda mu nu xi omicron pi rho sigma.", "",
                "- item alpha beta gamma delta epsilon zeta eta theta iota",
                "  kappa lambda mu", "  kept as a line", "[X:prog]a link stands alone",
                "as written"}));
  EXPECT_EQ(book.image->SectionFirst(1), 1);

  const Compiled bad = CompileText("@title T\n@wrap\nfirst line\nsecond \\q line\n", dir);
  ASSERT_FALSE(bad.ok);
  EXPECT_NE(bad.message.find("book.tome:4:8: unknown escape \\q"), std::string::npos) << bad.message;
}

// Lines of text that begin as a link or a screen-only line would: written
// with a backslash in a source, and as they stand in an included file. The
// lines keep their text; a zero-width code in front keeps them text lines.
TEST(PlainTextTest, TextMayBeginAsALinkOrScreenOnlyLine) {
  ScratchDir dir;
  dir.Write("notes.txt", "[X:prog] as text\n-C- too\n\u2190 arrow\na\tb\tc\n12345678\tx\n");
  const Compiled book =
      CompileText("@title T\n\\[X:prog] shown\n\\-C- shown\n@include notes.txt verbatim\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_EQ(ExtractAll(*book.image, true),
            (std::vector<std::string>{"\x05[X:prog] shown", "\x05-C- shown", "\x05[X:prog] as text",
                                      "\x05-C- too", "\x05\x1B arrow", "a       b       c",
                                      "12345678        x"}));
  const Compiled refused = CompileText("@title T\n-C\\- no\n\\x5BX no\n", dir);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.message.find("book.tome:3:1: this line would read as a link"), std::string::npos)
      << refused.message;
}

// Each line gets one error naming all its characters without a CP437 form,
// so that one line of another script does not use up the error limit.
TEST(PlainTextTest, EveryBadCharacterIsNamedInOneErrorALine) {
  ScratchDir dir;
  std::string source = "\u201cone\u201d and \u2014 \u201cagain\u201d\n@titel x\nfine\n";
  for (int i = 0; i < 30; ++i) source += "\u2026\n";
  const Compiled book = CompileText(source, dir);
  ASSERT_FALSE(book.ok);
  for (const char* expected :
       {"book.tome:1:1: \u201c (U+201C), \u201d (U+201D) and \u2014 (U+2014) have no CP437 "
        "form; write \" for \u201c, \" for \u201d and - for \u2014 (--translit replaces such "
        "characters)\n",
        "book.tome:2:1: unknown directive @titel", "book.tome:4:1: \u2026 (U+2026) has no CP437 "
        "form; write ... instead",
        "... and 7 more errors (32 in all)"})
    EXPECT_NE(book.message.find(expected), std::string::npos) << expected << "\n" << book.message;
}

// Errors come in the order of their places, whichever stage found them,
// and a line with several faults gets a message for each.
TEST(PlainTextTest, ErrorsComeInLineOrderEachFaultOfALine) {
  ScratchDir dir;
  const Compiled book = CompileText(
      "@title T\nA line with \u201cquotes\u201d and \\q\n@titel x\n*a _b_ c* \\y\n@frob\n", dir);
  ASSERT_FALSE(book.ok);
  const std::string at = dir.Path("book.tome") + ":";
  EXPECT_EQ(book.message,
            at + "2:13: \u201c (U+201C) and \u201d (U+201D) have no CP437 form; write \" for "
                 "\u201c and \" for \u201d (--translit replaces such characters)\n" +
                at + "2:26: unknown escape \\q (write \\\\ for a backslash)\n" +
                at + "3:1: unknown directive @titel (write \\@ to begin a text line with @)\n" +
                at + "4:4: emphases can't nest: close the one opened at column 1 first\n" +
                at + "4:11: unknown escape \\y (write \\\\ for a backslash)\n" +
                at + "5:1: unknown directive @frob (write \\@ to begin a text line with @)");
}

// A plain text that is not UTF-8 is read as code page 437, the texts of
// DOS; a file with bytes no text has is refused as binary.
TEST(PlainTextTest, TextThatIsNotUtf8IsCodePage437) {
  const CompiledDocument dos =
      CompileDocument("caf\x82 \xC9\xCD\xBB\tx\r\nna\xEFve\r\n\x1A", DocumentKind::PlainText,
                      "old.txt");
  ASSERT_TRUE(dos.ok) << dos.diag.Message();
  EXPECT_EQ(ExtractAll(*dos.image, true),
            (std::vector<std::string>{"caf\x82 \xC9\xCD\xBB        x", "na\xEFve"}));

  for (const std::string& binary : {"a\0b\n"s, "\x7F" "ELF\x02\x01"s, "\x1B[1mbold\n"s}) {
    const CompiledDocument refused = CompileDocument(binary, DocumentKind::PlainText, "a.out");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.diag.Message(), "tomebind: a.out looks like a binary file");
  }
}

// A plain text's lines as the book stores them, whether every character of
// a line stands for itself (most lines, kept in their bytes as they are
// read) or a line needs more: tabs, a line to split, a character that
// cannot be stored. Compiled as tomebind compiles a .txt file.
struct PlainLineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // with style codes; none when refused
  std::string message;             // how the errors begin, or the one warning
};

const PlainLineCase kPlainLineCases[] = {
    {"ascii", "plain words\n", {"plain words"}, ""},
    {"glyphs", "caf\u00e9 \u2502 \u263a \u00a0!\n", {"caf\x82 \xB3 \x01 \xFF!"}, ""},
    {"blanks at the end", "x  \t \n\n", {"x", ""}, ""},
    {"tabs", "a\tb\n\u00e9\tc\n", {"a       b", "\x82       c"}, ""},
    {"link and arrow starts", "[X:prog] x\n\u2190 arrow\n",
     {"\x05[X:prog] x", "\x05\x1B arrow"}, ""},
    {"long line", std::string(300, 'w') + "\n", {std::string(255, 'w'), std::string(45, 'w')},
     "text.txt:1: warning: a line of 300 characters goes on in the next line: a book line holds "
     "255"},
    {"emphasis code", "ok\nthe \u2665 heart\n", {},
     "text.txt:2:5: \u2665 (U+2665) can't stand in a text line: its code, 3, is an emphasis "
     "code; it may be used in pictures"},
    {"no CP437 form", "no \u20ac here\n", {}, "text.txt:1:4: \u20ac (U+20AC) has no CP437 form"},
};

class PlainLineTest : public ::testing::TestWithParam<PlainLineCase> {};

TEST_P(PlainLineTest, LinesAreStoredAsTheyStand) {
  const PlainLineCase& c = GetParam();
  const CompiledDocument book = CompileDocument(c.text, DocumentKind::PlainText, "text.txt");
  if (c.lines.empty()) {
    ASSERT_FALSE(book.ok);
    EXPECT_EQ(book.diag.Message().rfind(c.message, 0), 0u) << book.diag.Message();
    return;
  }
  ASSERT_TRUE(book.ok) << book.diag.Message();
  EXPECT_EQ(ExtractAll(*book.image, true), c.lines);
  EXPECT_EQ(book.diag.Warnings(),
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainLineTest, ::testing::ValuesIn(kPlainLineCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// A plain text that uses every code the hidden character could take keeps
// the usual one, and a line holding it is refused, as in a book source.
TEST(PlainTextTest, EveryCodeUsedLeavesTheHiddenCharacterToRefuse) {
  const std::u32string glyphs = U"\u263b\u2022\u25d8\u25d9\u2642\u266b\u263c\u2195\u203c"
                                U"\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u221f\u2194"
                                U"\u25b2\u25bc";
  std::string text = EncodeUtf8(glyphs) + "\n";
  for (char c = '!'; c <= '~'; ++c) text += c;
  text += "\n\u00a0\nplain\n";
  const CompiledDocument book = CompileDocument(text, DocumentKind::PlainText, "all.txt");
  ASSERT_FALSE(book.ok);
  EXPECT_EQ(book.diag.Message(),
            "all.txt:1:1: \u263b (U+263B) is the book's hidden character (see @hidden-char)");
}

TEST(PlainTextTest, TranslitReplacesAndCounts) {
  ScratchDir dir;
  Diagnostics diag;
  BookImage image;
  CompileStats stats;
  const std::string path = dir.Write("book.tome", "@title \u201cQuoted\u201d\nIt\u2019s \u2014 done\u2026 \u0151\n");
  ASSERT_TRUE(CompileBook(path, image, diag, &stats, SourceOptions{true})) << diag.Message();
  EXPECT_EQ(image.Title(), "\"Quoted\"");
  EXPECT_EQ(ExtractAll(image, true).at(0), "It's - done... o");
  // Two quotes in the title, then the apostrophe, dash, ellipsis and accented o make 6. The
  // ellipsis counts once although it becomes three characters.
  EXPECT_EQ(stats.replaced, 6);
}

}  // namespace
}  // namespace tome
