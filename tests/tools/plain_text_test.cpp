// Plain text through the compiler: where emphasis marks act and where they
// are characters, @include FILE verbatim, every error of a run reported, and
// --translit.
#include <gtest/gtest.h>

#include "tests/tools/tool_test_support.h"
#include "tools/diagnostics.h"

namespace tome {
namespace {

struct MarkCase {
  const char* name;
  const char* source;
  const char* shown;  // the line with emphasis codes shown as < and >
};

std::string Shown(const std::string& text) {
  std::string out;
  for (char c : text) out += c == 6 || c == 16 || c == 3 ? "<" : c == 5 || c == 17 || c == 4 ? ">" : std::string(1, c);
  return out;
}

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
  EXPECT_EQ(Shown(ExtractAll(*book.image, true).at(0)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkRuleTest, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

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

TEST(PlainTextTest, TranslitReplacesAndCounts) {
  ScratchDir dir;
  Diagnostics diag;
  BookImage image;
  CompileStats stats;
  const std::string path = dir.Write("book.tome", "@title \u201cQuoted\u201d\nIt\u2019s \u2014 done\u2026 \u0151\n");
  ASSERT_TRUE(CompileBook(path, image, diag, &stats, SourceOptions{true})) << diag.Message();
  EXPECT_EQ(image.Title(), "\"Quoted\"");
  EXPECT_EQ(ExtractAll(image, true).at(0), "It's - done... o");
  EXPECT_EQ(stats.replaced, 6);
}

}  // namespace
}  // namespace tome
