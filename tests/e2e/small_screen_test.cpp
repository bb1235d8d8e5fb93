// The viewer in a terminal of 24 rows, the default size of most terminal
// programs, and dialogues that wait while the terminal changes size. Fixture
// books: nav (120 lines "Line 001".., no menu), menu7 and menu56 (that many
// entries "Section NN", three lines a section) and menupic (four entries
// over a 25-line picture whose rows read "row NN ###...").
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/dialogs_text.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt =
    " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ";
const std::string kKeyBar =
    "\u2191/\u2193, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit";
const std::string kQuitQuestion = "  Quit? (Y/N) Y  ";

class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  // Starts a fixture book on 24 rows in the test's directory, which comes
  // first on PATH (so HELP.DOC is the one a test writes there, if any); the
  // system's directories follow for the shell that holds a terminal open.
  void Start(const std::string& book, bool holdOpen = false) {
    const std::string program = std::string(FIXTURE_DIR) + "/" + book;
    if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    SessionOptions options;
    options.rows = 24;
    options.holdOpen = holdOpen;
    options.workingDirectory = dir.string();
    options.environment = {{"PATH", dir.string() + ":/usr/bin:/bin"}};
    session = std::make_unique<TmuxSession>(std::vector<std::string>{program}, options);
    ASSERT_TRUE(session->started());
  }
  bool RowIs(int row, const std::string& text) {
    return session->WaitUntil([&] { return session->Row(row) == text; }, 3000);
  }
  bool RowStarts(int row, const std::string& text) {
    return session->WaitUntil([&] { return session->Row(row).rfind(text, 0) == 0; }, 3000);
  }
  bool RowShows(int row, const std::string& text) {
    return session->WaitUntil(
        [&] { return session->Row(row).find(text) != std::string::npos; }, 3000);
  }
  // Waits until every row named starts with its text. After a resize the
  // terminal itself moves the old rows about until the program repaints, so
  // a test waits for a screen only the repaint gives.
  bool RowsStart(const std::vector<std::pair<int, std::string>>& rows) {
    return session->WaitUntil([&] {
      for (const auto& [row, text] : rows) {
        if (session->Row(row).rfind(text, 0) != 0) return false;
      }
      return true;
    }, 3000);
  }

  TempDir temp{"tome-small"};
  const fs::path dir{temp.path()};
  std::unique_ptr<TmuxSession> session;  // ends before the directory goes
};

// Q, q and Esc end the program from the notice, with exit code 0; the
// terminal is its own again.
TEST_F(SmallScreen, TheTooSmallNoticeIsLeftWithQOrEsc) {
  for (const char* key : {"q", "Q", "Escape"}) {
    Start("nav", true);
    session->Resize(60, 20);
    ASSERT_TRUE(session->WaitForText("Terminal too small")) << key;
    EXPECT_TRUE(session->WaitForText("Q quits."));
    session->SendKeys({key});
    EXPECT_TRUE(session->WaitForText(ExitLine(0))) << key << ":\n" << session->Capture();
    EXPECT_FALSE(session->State().alternateScreen) << key;
  }
}

// 22 lines in the window, pages of 21 lines, the end on row 23.
TEST_F(SmallScreen, TextWindowAndBars) {
  Start("nav");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowIs(24, " L:   22  18% " + kKeyBar)) << s.Capture();
  EXPECT_EQ(s.Row(1).rfind("Navigation Fixture", 0), 0u);
  EXPECT_EQ(s.Row(23), LineText(22));
  s.SendKeys({"NPage"});
  ASSERT_TRUE(RowIs(2, LineText(22)));
  EXPECT_EQ(s.Row(24), " L:   43  36% " + kKeyBar);
  s.SendKeys({"End"});
  ASSERT_TRUE(RowIs(2, LineText(99)));
  EXPECT_EQ(s.Row(23), LineText(120));
  EXPECT_EQ(s.Row(24), " L:  120 100% " + kKeyBar);
}

// The 25-row layout would put entries 19 and 38 on the bottom frame line:
// they all move up one row, and Left and Enter still find them.
TEST_F(SmallScreen, MenuOfFiftySixEntriesInsideTheFrame) {
  Start("menu56");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(24, kPrompt)) << s.Capture();
  EXPECT_EQ(s.Row(24).rfind("\u2514\u2500\u2500 Select", 0), 0u);
  EXPECT_EQ(s.Row(1).rfind("\u250C\u2500", 0), 0u);
  const struct {
    const char* text;
    int row, column;
  } entries[] = {{"Section 01", 5, 12}, {"Section 19", 23, 12}, {"Section 20", 5, 36},
                 {"Section 38", 23, 36}, {"Section 39", 5, 60}, {"Section 56", 22, 60}};
  for (const auto& e : entries) {
    EXPECT_EQ(ColumnOf(s.Row(e.row), e.text), e.column) << e.text;
  }
  EXPECT_EQ(s.Row(4), "\u2502" + std::string(78, ' ') + "\u2502");
  s.SendKeys({"Left", "Enter"});
  EXPECT_TRUE(RowIs(2, FirstLine(39))) << s.Capture();
}

// Seven entries fit as they stand on 25 rows; so does the quit box, which
// is drawn again when the terminal grows while it waits.
TEST_F(SmallScreen, MenuAndQuitBoxAsOn25Rows) {
  Start("menu7", true);
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(24, kPrompt)) << s.Capture();
  EXPECT_EQ(ColumnOf(s.Row(12), "Section 01"), 36);
  EXPECT_EQ(ColumnOf(s.Row(18), "Section 07"), 36);
  s.SendKeys({"Escape"});
  ASSERT_TRUE(RowShows(13, "Quit ? (Y/N)")) << s.Capture();  // m = 24 / 2 - 1
  EXPECT_EQ(ColumnOf(s.Row(10), "\u2554"), 21);
  EXPECT_EQ(ColumnOf(s.Row(16), "\u255D"), 61);
  s.Resize(80, 30);
  ASSERT_TRUE(RowShows(16, "Quit ? (Y/N)")) << s.Capture();  // m = 30 / 2 - 1
  EXPECT_TRUE(RowShows(30, kPrompt));
  EXPECT_EQ(s.Row(10), "\u2502" + std::string(78, ' ') + "\u2502");  // the old box is gone
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Capture().find("Quit ?") == std::string::npos; }));
  s.Resize(80, 24);
  ASSERT_TRUE(RowShows(24, kPrompt)) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(RowShows(13, "Quit ? (Y/N)"));
  s.SendKeys({"y"});
  EXPECT_TRUE(s.WaitForText(ExitLine(0))) << s.Capture();
}

// The picture and the entries keep their places; the picture's 25th line is
// the one that does not fit.
TEST_F(SmallScreen, PictureMenuCutBelowRow24) {
  Start("menupic");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(12, "Section 01")) << s.Capture();
  EXPECT_EQ(s.Row(1), std::string(30, '#') + "PICTURE MENU FIXTURE" + std::string(30, '#'));
  EXPECT_EQ(s.Row(12), "row 12 " + std::string(28, '#') + "Section 01" + std::string(35, '#'));
  EXPECT_EQ(ColumnOf(s.Row(15), "Section 04"), 36);
  EXPECT_EQ(s.Row(24).rfind("row 24 ###", 0), 0u);
  EXPECT_EQ(s.Capture().find("row 25"), std::string::npos);
  s.SendKeys({"Up", "Enter"});
  EXPECT_TRUE(RowIs(2, FirstLine(4)));
}

// The help page shows 20 lines on rows 3..22 of its frame.
TEST_F(SmallScreen, HelpPage) {
  std::string help;
  for (int i = 1; i <= 30; ++i) help += "K" + std::to_string(i) + ": key\r\n";
  std::ofstream(dir / "HELP.DOC", std::ios::binary) << help;
  Start("nav");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowStarts(24, " L:   22"));
  s.SendKeys({"h"});
  ASSERT_TRUE(RowShows(24, " Press any key ")) << s.Capture();
  EXPECT_EQ(s.Row(2), PageRow(""));
  EXPECT_EQ(s.Row(3), PageRow("K1: key"));
  EXPECT_EQ(s.Row(22), PageRow("K20: key"));
  EXPECT_EQ(s.Row(23), PageRow(""));
  EXPECT_EQ(s.Row(24).rfind("\u2514", 0), 0u);
  s.SendKeys({"x"});
  EXPECT_TRUE(RowIs(24, " L:   22  18% " + kKeyBar));
}

// The quit question and a message stay on the bottom row when it moves; the
// reader's answer then does what it always does.
TEST_F(SmallScreen, QuestionAndMessageFollowTheBottomRow) {
  Start("nav", true);
  TmuxSession& s = *session;
  ASSERT_TRUE(RowStarts(24, " L:   22"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(RowStarts(24, kQuitQuestion)) << s.Capture();
  EXPECT_EQ(s.State().cursorColumn, 15);
  s.Resize(80, 30);
  ASSERT_TRUE(RowsStart({{29, LineText(28)}, {30, kQuitQuestion}})) << s.Capture();
  EXPECT_TRUE(s.State().cursorVisible);
  EXPECT_EQ(s.State().cursorRow, 30);
  s.SendKeys({"n"});
  ASSERT_TRUE(RowIs(30, " L:   28  23% " + kKeyBar)) << s.Capture();

  s.SendKeys({"h"});  // no HELP.DOC in the directory or on PATH: the built-in page
  const std::string pageEnd = "\u2514" + Repeat("\u2500", 31) + " Press any key ";
  ASSERT_TRUE(RowStarts(30, pageEnd)) << s.Capture();
  s.Resize(80, 24);
  ASSERT_TRUE(RowsStart({{3, PageRow(BuiltInKeyPageFirstLine())}, {24, pageEnd}})) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(RowIs(24, " L:   22  18% " + kKeyBar));

  s.SendKeys({"Escape"});
  ASSERT_TRUE(RowStarts(24, kQuitQuestion));
  s.Resize(80, 26);
  ASSERT_TRUE(RowsStart({{25, LineText(24)}, {26, kQuitQuestion}})) << s.Capture();
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitForText(ExitLine(0))) << s.Capture();
}

// The search prompt on row 24 moves to the new bottom row with the text typed
// so far; the search then runs from the window of the new size.
TEST_F(SmallScreen, TextPromptThroughAResize) {
  Start("nav");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowStarts(24, " L:   22"));
  s.SendKeys({"f"});
  ASSERT_TRUE(RowStarts(24, " Text to find: ")) << s.Capture();
  s.SendText("Line 0");
  ASSERT_TRUE(RowStarts(24, " Text to find: Line 0"));
  s.Resize(80, 30);
  ASSERT_TRUE(RowsStart({{29, LineText(28)}, {30, " Text to find: Line 0"}})) << s.Capture();
  EXPECT_EQ(s.State().cursorRow, 30);
  EXPECT_EQ(s.State().cursorColumn, 22);
  s.SendText("95");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(RowStarts(30, " <G>lobal or <L>ocal search? G ")) << s.Capture();
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Capture().find(LineText(95)) != std::string::npos; }))
      << s.Capture();
  EXPECT_TRUE(RowStarts(30, " L: "));
}

// The information box stays open over the screen of the new size, and
// closing it gives that screen back.
TEST_F(SmallScreen, InformationBoxOverAResize) {
  Start("nav");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowStarts(24, " L:   22"));
  s.SendKeys({"i"});
  ASSERT_TRUE(RowShows(6, "\u250C\u2500\u2500")) << s.Capture();
  s.Resize(80, 30);
  ASSERT_TRUE(RowsStart({{29, LineText(28)}, {30, " L:   28  23% " + kKeyBar}})) << s.Capture();
  EXPECT_EQ(ColumnOf(s.Row(6), "\u250C\u2500\u2500"), 9);
  EXPECT_EQ(ColumnOf(s.Row(20), "\u2514\u2500\u2500"), 9);
  s.SendKeys({"x"});
  EXPECT_TRUE(RowIs(6, LineText(5))) << s.Capture();
  EXPECT_EQ(s.Row(30), " L:   28  23% " + kKeyBar);
}

}  // namespace
}  // namespace tome::e2e
