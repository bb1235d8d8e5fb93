// tome FILE shows the documents people have, whatever their characters: a
// character the PC lacks as its nearest form (or "?"), an old DOS text in
// its own code page; an empty file is named in the refusal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

struct TextCase {
  const char* name;
  const char* file;
  std::string content;
  int row;           // of the screen, from 1
  std::string shown;  // that row
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class OpenAnyTextTest : public ::testing::TestWithParam<TextCase> {
 protected:
  void SetUp() override {
    if (access(TOME_BIN, X_OK) != 0) GTEST_SKIP() << "tome is not built";
    ASSERT_FALSE(temp.path().empty());
  }

  TempDir temp{"tome-any-text"};
};

TEST_P(OpenAnyTextTest, ShowsTheText) {
  const TextCase& c = GetParam();
  WriteTestFile(temp.Path(c.file), c.content);
  TmuxSession session({TOME_BIN, temp.Path(c.file)});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("<Q>uit")) << session.Capture();
  EXPECT_EQ(session.Row(c.row), c.shown) << session.Capture();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OpenAnyTextTest,
    ::testing::Values(
        TextCase{"MarkdownWithADash", "notes.md",
                 "# Notes\n\nBefore \u2014 \u201cafter\u201d \u4e2d.\n", 5,
                 "  Before - \"after\" ?."},
        TextCase{"PlainTextWithADash", "notes.txt", "one \u2014 two \u2026 \u4e2d\n", 2,
                 "one - two ... ?"},
        TextCase{"DosText", "old.txt", "caf\x82 \xC9\xCD\xBB\r\n\x1A", 2,
                 "caf\u00e9 \u2554\u2550\u2557"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenAnyTextTest, AnEmptyFileIsNamed) {
  const std::string path = temp.Path("empty.txt");
  WriteTestFile(path, "");
  PtySession session({TOME_BIN, path});
  ASSERT_TRUE(session.WaitForEnd(30000));
  ASSERT_TRUE(WIFEXITED(session.status()));
  EXPECT_EQ(WEXITSTATUS(session.status()), 1);
  EXPECT_NE(session.Output().find("tome: " + path + " is empty"), std::string::npos)
      << session.Output();
}

}  // namespace
}  // namespace tome::e2e
