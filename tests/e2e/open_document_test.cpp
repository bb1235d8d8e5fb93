// tome FILE: a book source or a plain text shown without binding it, alone
// or after a colour scheme; the compiler's errors, a missing file and a
// file too large for a book reported on standard error with exit code 1
// before the screen is touched; a book program keeps showing its own book.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

class OpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(TOME_BIN, X_OK) != 0) GTEST_SKIP() << "tome is not built";
    ASSERT_FALSE(temp.path().empty());
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = temp.Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Starts tome with these arguments and waits for its key bar.
  void Show(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {TOME_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    session = std::make_unique<TmuxSession>(argv);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("<Q>uit")) << session->Capture();
  }

  TempDir temp{"tome-open"};
  std::unique_ptr<TmuxSession> session;
};

// Every line as it stands, tabs to the stops every eight columns, markup
// characters as characters; a line that would read as a link or a
// screen-only line stays text, as it was written. The file's name is the title.
TEST_F(OpenDocumentTest, APlainTextShowsLineForLine) {
  const std::string path =
      Write("notes.txt", "first\tsecond *not bold*\n[X:sh]not a link\n-C-shown\n@title not read\n");
  Show({path});
  EXPECT_EQ(session->Row(1).rfind("notes.txt", 0), 0u) << session->Row(1);
  EXPECT_EQ(session->Row(2), "first   second *not bold*");
  EXPECT_EQ(session->Row(3), "[X:sh]not a link");
  EXPECT_EQ(session->Row(4), "-C-shown");
  EXPECT_EQ(session->Row(5), "@title not read");
}

TEST_F(OpenDocumentTest, ABookSourceShowsAsTomebindCompilesIt) {
  const std::string path =
      Write("book.tome", "@title Source Book\n@scheme 0\nA line with *emphasis*.\n");
  Show({path});
  EXPECT_EQ(session->Row(1).rfind("Source Book", 0), 0u) << session->Row(1);
  EXPECT_EQ(session->Row(2), "A line with emphasis.");
}

// A Markdown document is laid out as tomebind lays it out: the margin, its
// heading with a rule under it, paragraphs wrapped to the screen.
TEST_F(OpenDocumentTest, AMarkdownDocumentShowsLaidOut) {
  const std::string path = Write(
      "notes.md", "# Notes\n\nA paragraph written on one long line that goes on well past the "
                  "width of the screen, *so* that it wraps.\n");
  Show({path});
  EXPECT_EQ(session->Row(1).rfind("Notes", 0), 0u) << session->Row(1);
  EXPECT_EQ(session->Row(2), "  Notes");
  EXPECT_EQ(session->Row(3), "  \u2550\u2550\u2550\u2550\u2550");
  EXPECT_EQ(session->Row(5),
            "  A paragraph written on one long line that goes on well past the width of the");
  EXPECT_EQ(session->Row(6), "  screen, so that it wraps.");
}

TEST_F(OpenDocumentTest, ASchemeBeforeTheFileKeepsWorking) {
  const std::string path = Write("plain.txt", "plain\n");
  Show({"18", path});
  EXPECT_EQ(session->Row(2), "plain");
  EXPECT_NE(session->CaptureWithEscapes().find("47m"), std::string::npos);  // white background
}

struct FailureCase {
  const char* name;
  const char* file;      // written unless empty
  std::string content;
  std::string message;  // the start of what standard error says, after the directory
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// Lines of random letters, which phrase coding cannot pack into a book.
std::string Unpackable(int lines) {
  std::string text;
  uint32_t state = 12345;
  for (int i = 0; i < lines; ++i) {
    for (int c = 0; c < 72; ++c) {
      state = state * 1103515245 + 12345;
      text += static_cast<char>('a' + (state >> 16) % 26);
    }
    text += '\n';
  }
  return text;
}

class OpenFailureTest : public OpenDocumentTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailureTest, ReportedOnStandardErrorBeforeTheScreenIsTouched) {
  const FailureCase& c = GetParam();
  const std::string path = *c.file ? Write(c.file, c.content) : temp.Path("missing.txt");
  PtySession session({TOME_BIN, path});
  ASSERT_TRUE(session.WaitForEnd(30000));
  ASSERT_TRUE(WIFEXITED(session.status()));
  EXPECT_EQ(WEXITSTATUS(session.status()), 1);
  const std::string& out = session.Output();
  EXPECT_NE(out.find(c.message), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "the screen was touched";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OpenFailureTest,
    ::testing::Values(
        FailureCase{"MissingFile", "", "", "missing.txt does not exist"},
        FailureCase{"SourceError", "bad.tome", "@title T\n@frobnicate\nx\n",
                    "bad.tome:2:1: unknown directive @frobnicate"},
        FailureCase{"TooManyLines", "long.txt", std::string(16801, '\n'),
                    "long.txt:16801: the book has more than 16,800 lines"},
        FailureCase{"TooLarge", "large.txt", Unpackable(2500),
                    "the book is too large: its stored lines take"}),
    [](const auto& info) { return std::string(info.param.name); });

// A bound book program shows its own book: a file name is no colour scheme.
TEST_F(OpenDocumentTest, ABookProgramDoesNotOpenFiles) {
  const std::string nav = std::string(FIXTURE_DIR) + "/nav";
  if (access(nav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  PtySession session({nav, Write("plain.txt", "plain\n")});
  ASSERT_TRUE(session.WaitForEnd());
  EXPECT_TRUE(session.WaitForOutput("Valid colours 0..18"));
  EXPECT_EQ(session.Output().find("plain\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tome::e2e
