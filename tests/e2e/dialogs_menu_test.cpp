// The contents menu in a real terminal, on the fixture books menu2, menu7,
// menu17, menu33 and menu56 (that many entries "Section NN", three lines a
// section; menu33's entries are 29 characters long) and menupic (four
// entries over a 25-row picture).
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/dialogs_text.h"
#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

// Drives the contents menu by keys in a tmux session and reads the result from captured screen
// rows. Each test calls Start first, which creates the session, then waits for text that shows the
// menu is drawn before it sends keys: this prompt on the bottom row, or the picture itself for the
// picture menu, which has no prompt. Enter is checked by the chosen section's first line on row 2.
// Rows and columns count from 1, and several tests run at both 25 and 50 rows.
const std::string kPrompt =
    " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ";

std::string Fixture(const std::string& name) {
  return std::string(FIXTURE_DIR) + "/" + name;
}

class MenuSession : public ::testing::Test {
 protected:
  // holdOpen is set by the tests that wait for ExitLine, which is read from the screen after the
  // viewer has quit.
  void Start(const std::string& book, int rows = 25, bool holdOpen = false) {
    const std::string program = Fixture(book);
    if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    SessionOptions options;
    options.rows = rows;
    options.holdOpen = holdOpen;
    session = std::make_unique<TmuxSession>(std::vector<std::string>{program}, options);
    ASSERT_TRUE(session->started());
  }
  // Reads the row afresh on each try, since the viewer draws at its own pace. The text may stand
  // anywhere in the row; callers that care about the column check it afterwards with ColumnOf.
  bool RowShows(int row, const std::string& text) {
    return session->WaitUntil([&] { return session->Row(row).find(text) != std::string::npos; },
                              3000);
  }
  std::unique_ptr<TmuxSession> session;
};

// A text and the place of its first character. ColumnOf gives 0 for a text that is not in the row,
// so a missing entry fails the column check too.
struct Placed {
  std::string text;
  int row, column;
};

// One book with the places to check and a walk through its menu. The places must hold at both
// screen heights, because each case runs at 25 and at 50 rows.
struct MenuCase {
  std::string book;
  std::vector<Placed> entries;
  std::vector<std::string> keys;  // then Enter
  int section;                    // where Enter leads
};

// MenuSession is a plain fixture, so the parameter interface is added here; that lets the same
// base serve the TEST_F tests as well.
class MenuLayoutTest : public MenuSession,
                       public ::testing::WithParamInterface<std::tuple<MenuCase, int>> {};

TEST_P(MenuLayoutTest, EntriesStandInTheirColumnsAndEnterReadsTheSection) {
  const auto& [c, rows] = GetParam();
  Start(c.book, rows);
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(rows, kPrompt)) << s.Capture();
  // The frame's corner and two more characters fill columns 1 to 3; the prompt's own leading space
  // is column 4.
  EXPECT_EQ(ColumnOf(s.Row(rows), kPrompt), 4);
  EXPECT_EQ(s.Row(rows).rfind("\u2514", 0), 0u);  // the frame's corner
  for (const Placed& e : c.entries) {
    EXPECT_EQ(ColumnOf(s.Row(e.row), e.text), e.column) << e.text << " on row " << e.row;
  }
  s.SendKeys(c.keys);
  s.SendKeys({"Enter"});
  const int section = c.section;  // a structured binding is not captured by every compiler
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(2) == FirstLine(section); }, 3000)) << s.Capture();
  // The key bar of the text has taken the place of the menu's prompt on the bottom row.
  EXPECT_NE(s.Row(rows).find("<Q>uit"), std::string::npos);
  EXPECT_FALSE(s.State().cursorVisible);
}

// The walks start on entry 1 and cover the wrap at the edges. In menu17 Up goes from 1 to 17, the
// eighth entry of the second column, and Left from there to 8. In menu33, with 11 entries a
// column, four times Right gives 12, 23, 1, 12. In menu56 Left goes from 1 to 39, the top of the
// last column. The entries of menu33 are longer than the 24 columns between neighbours, so only
// their first 23 characters are looked for.
const MenuCase kMenuCases[] = {
    {"menu2",
     {{"MENU FIXTURE", 2, 35}, {"Section 01", 13, 36}, {"Section 02", 14, 36}},
     {"Down"},
     2},
    {"menu7", {{"Section 01", 12, 36}, {"Section 07", 18, 36}}, {"End"}, 7},
    {"menu17",
     {{"Section 01", 11, 16},
      {"Section 09", 19, 16},
      {"Section 10", 11, 56},
      {"Section 17", 18, 56}},
     {"Up", "Left"},
     8},
    {"menu33",
     {{"Section 01 with a long ", 10, 6},
      {"Section 12 with a long ", 10, 30},
      {"Section 33 with a long ", 20, 54},
      {"Section 11 with a long ", 20, 6}},
     {"Right", "Right", "Right", "Right"},
     12},
    {"menu56",
     {{"Section 01", 6, 12},
      {"Section 19", 24, 12},
      {"Section 20", 6, 36},
      {"Section 38", 24, 36},
      {"Section 39", 6, 60},
      {"Section 56", 23, 60}},
     {"Left"},
     39},
};

INSTANTIATE_TEST_SUITE_P(Books, MenuLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kMenuCases),
                                            ::testing::Values(25, 50)),
                         [](const auto& info) {
                           // Gives names such as menu2_25rows; book and height together keep them
                           // unique, as GoogleTest requires.
                           return std::get<0>(info.param).book + "_" +
                                  std::to_string(std::get<1>(info.param)) + "rows";
                         });

class QuitBoxTest : public MenuSession, public ::testing::WithParamInterface<int> {};

TEST_P(QuitBoxTest, AnsweredNThenQ) {
  const int rows = GetParam();
  // 25 rows give 12 - 1 + 2 = 13, and 50 rows give 25 - 1 + 2 = 26.
  const int textRow = rows / 2 - 1 + 2;  // no headings: the box is one row higher
  Start("menu7", rows, true);
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(rows, kPrompt));
  s.SendKeys({"Down", "Down", "Escape"});
  ASSERT_TRUE(RowShows(textRow, "Quit ? (Y/N)")) << s.Capture();
  EXPECT_EQ(ColumnOf(s.Row(textRow), "Quit ? (Y/N)"), 35);
  // The double frame's top left and bottom right corners, three rows above and below the question:
  // rows 10 and 16 on a 25-row screen.
  EXPECT_EQ(ColumnOf(s.Row(textRow - 3), "\u2554"), 21);
  EXPECT_EQ(ColumnOf(s.Row(textRow + 3), "\u255D"), 61);

  s.SendKeys({"Down", "x", "n"});  // Down and x are no answer
  ASSERT_TRUE(s.WaitUntil([&] { return s.Capture().find("Quit ?") == std::string::npos; }, 3000));
  // At 25 rows the box covered row 12, so finding the entry there again shows that the menu was
  // redrawn beneath it.
  EXPECT_EQ(ColumnOf(s.Row(12), "Section 01"), 36);
  EXPECT_EQ(ColumnOf(s.Row(rows), kPrompt), 4);

  s.SendKeys({"Escape"});
  ASSERT_TRUE(RowShows(textRow, "Quit ? (Y/N)"));
  // Q answers the question with yes, just as it quits from the menu itself.
  s.SendKeys({"q"});
  ASSERT_TRUE(s.WaitForText(ExitLine(0))) << s.Capture();
  // The viewer must have left the alternate screen by the time it exits.
  EXPECT_FALSE(s.State().alternateScreen);
}

INSTANTIATE_TEST_SUITE_P(Rows, QuitBoxTest, ::testing::Values(25, 50),
                         ::testing::PrintToStringParamName());

// Escape opens the question from the menu and, pressed again, declines it. The captures are
// compared with their escape sequences, so colours count as well as text. Two Downs from entry 1
// make Enter lead to section 3.
TEST_F(MenuSession, DeclinedQuitKeepsTheHighlightedEntry) {
  Start("menu7");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(25, kPrompt));
  s.SendKeys({"Down", "Down"});
  ASSERT_TRUE(
      s.WaitUntil([&] { return s.CaptureWithEscapes().find("Section 03") != std::string::npos; }));
  const std::string before = s.CaptureWithEscapes();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(RowShows(13, "Quit ? (Y/N)"));
  s.SendKeys({"Escape"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.CaptureWithEscapes() == before; }, 3000));
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Row(2) == FirstLine(3); }, 3000));
}

TEST_F(MenuSession, QQuitsAtOnce) {
  Start("menu2", 25, true);
  ASSERT_TRUE(RowShows(25, kPrompt));
  session->SendKeys({"Q"});
  EXPECT_TRUE(session->WaitForText(ExitLine(0)));
}

// Cancel shows the text at section 1 although entry 7 was highlighted, yet the menu keeps that
// highlight: opened again after a page down, Enter leads to 7.
TEST_F(MenuSession, CancelGoesBackAndMOpensAgain) {
  Start("menu7");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(25, kPrompt));
  s.SendKeys({"End", "c"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(2) == FirstLine(1); }, 3000));
  s.SendKeys({"NPage", "m"});
  ASSERT_TRUE(RowShows(25, kPrompt));
  s.SendKeys({"Enter"});  // the entry left highlighted: 7
  EXPECT_TRUE(s.WaitUntil([&] { return s.Row(2) == FirstLine(7); }, 3000));
}

TEST_F(MenuSession, ResizeRedrawsTheMenu) {
  Start("menu7");
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(25, kPrompt));
  s.Resize(80, 50);
  ASSERT_TRUE(RowShows(50, kPrompt)) << s.Capture();
  // Row 25 held the bottom edge before; at 50 rows it must show the frame's side instead, with no
  // remains of the old prompt line at its start.
  EXPECT_EQ(s.Row(25).rfind("\u2502", 0), 0u);
  EXPECT_EQ(ColumnOf(s.Row(12), "Section 01"), 36);
  s.Resize(80, 25);
  ASSERT_TRUE(RowShows(25, kPrompt)) << s.Capture();
  s.SendKeys({"Enter"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Row(25).find("<Q>uit") != std::string::npos; }, 3000));
}

class PictureMenuTest : public MenuSession, public ::testing::WithParamInterface<int> {};

TEST_P(PictureMenuTest, EntriesOverThePicture) {
  const int rows = GetParam();
  Start("menupic", rows);
  TmuxSession& s = *session;
  ASSERT_TRUE(RowShows(1, "PICTURE MENU FIXTURE")) << s.Capture();
  ASSERT_TRUE(RowShows(12, "Section 01"));
  // Both expected rows are 80 columns wide: 30 + 20 + 30 here, and 7 + 28 + 10 + 35 on row 12,
  // where the entry replaces the picture's characters from column 36 to 45 and leaves the rest.
  EXPECT_EQ(s.Row(1), std::string(30, '#') + "PICTURE MENU FIXTURE" + std::string(30, '#'));
  EXPECT_EQ(s.Row(12), "row 12 " + std::string(28, '#') + "Section 01" + std::string(35, '#'));
  EXPECT_EQ(ColumnOf(s.Row(15), "Section 04"), 36);
  EXPECT_EQ(s.Row(25).rfind("row 25 ###", 0), 0u);
  // The picture has 25 rows, so a taller screen stays blank below it; at 25 rows this loop does
  // not run.
  for (int row = 26; row <= rows; ++row) EXPECT_EQ(s.Row(row), "") << row;
  EXPECT_EQ(s.Capture().find("Select with arrow keys"), std::string::npos);
  // Up from the first entry wraps to the last, 4.
  s.SendKeys({"Up", "Enter"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Row(2) == FirstLine(4); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Rows, PictureMenuTest, ::testing::Values(25, 50),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tome::e2e
