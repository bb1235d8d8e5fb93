// The viewer in a real terminal, on the fixture book "nav": 120 lines
// "Line 001".. "Line 120", no contents menu, sections at lines 5, 40 and 90;
// line 1 holds the three emphases, line 2 runs to column 109, line 3 has a
// tab.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/dialogs_text.h"
#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

// Runs the viewer on a fixture book and checks it from outside, by sending keys and comparing
// captured screen rows. A test first calls Start or StartReading, which fill the shared session;
// the key helpers then send input and poll until a row reads as expected, so further rows are
// compared only once the screen has moved. On 25 rows the text takes rows 2 to 24, 23 lines, and a
// page moves 22. The numbers expected in the tests follow from this and from the book's 120 lines.
const std::string kNav = std::string(FIXTURE_DIR) + "/nav";
const std::string kLine1 = "Line 001 first emphasis second third";
// Follows the 14 columns of the position field on the last row, so tests build the whole row as
// field plus this text.
const std::string kKeyBar =
    "\u2191/\u2193, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit";

class ViewerTest : public ::testing::Test {
 protected:
  // The book's path goes in front of `args`, so these become the viewer's own arguments. Another
  // call in the same test replaces the session with a new one.
  void Start(SessionOptions options = {}, std::vector<std::string> args = {}) {
    if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    args.insert(args.begin(), kNav);
    session = std::make_unique<TmuxSession>(args, options);
    ASSERT_TRUE(session->started());
  }
  // The wait for the key bar keeps a test from sending keys or reading rows before the viewer has
  // drawn its screen.
  void StartReading(SessionOptions options = {}) {
    Start(options);
    ASSERT_TRUE(session->WaitForText("<Q>uit"));
  }
  // Sends keys and waits until row `row` reads `text`.
  bool KeysThenRow(const std::vector<std::string>& keys, int row, const std::string& text) {
    session->SendKeys(keys);
    return session->WaitUntil([&] { return session->Row(row) == text; }, 3000);
  }
  // Sends keys and waits until row `row` begins with `prefix`.
  bool KeysThenRowStarts(const std::vector<std::string>& keys, int row, const std::string& prefix) {
    session->SendKeys(keys);
    return session->WaitUntil([&] { return session->Row(row).rfind(prefix, 0) == 0; }, 3000);
  }
  // Sends keys and waits until the window's top row shows the plain line `line`.
  bool TopIs(const std::vector<std::string>& keys, int line) {
    return KeysThenRow(keys, 2, LineText(line));
  }

  std::unique_ptr<TmuxSession> session;
};

TEST_F(ViewerTest, FirstScreen) {
  StartReading();
  TmuxSession& s = *session;
  EXPECT_EQ(s.Row(1), "Navigation Fixture" + std::string(46, ' ') + " <H>elp, <I>nfo");
  EXPECT_EQ(s.Row(2), kLine1);
  EXPECT_EQ(s.Row(3).substr(0, 9), "Line 002 ");
  // The mark is two bytes in UTF-8, hence the last two bytes of the row.
  EXPECT_EQ(s.Row(3).substr(s.Row(3).size() - 2), "\u00BB");  // continuation mark
  EXPECT_EQ(s.Row(4), "Line 003        tabbed");
  EXPECT_EQ(s.Row(24), LineText(23));
  // The field gives the last line shown and its share of the book: 23 of 120 is 19%.
  EXPECT_EQ(s.Row(25), " L:   23  19% " + kKeyBar);
  EXPECT_FALSE(s.State().cursorVisible);
}

TEST_F(ViewerTest, PagesAndEnds) {
  StartReading();
  TmuxSession& s = *session;
  ASSERT_TRUE(TopIs({"NPage"}, 23));
  EXPECT_EQ(s.Row(24), LineText(45));
  // The percentage is rounded, not cut: 45 of 120 is 37.5, shown as 38.
  EXPECT_EQ(s.Row(25), " L:   45  38% " + kKeyBar);
  EXPECT_TRUE(TopIs({"NPage"}, 45));
  EXPECT_TRUE(TopIs({"PPage"}, 23));
  // The last page stays full: 120 - 23 + 1 = 98 is the highest top line.
  EXPECT_TRUE(TopIs({"End"}, 98));
  EXPECT_EQ(s.Row(24), LineText(120));
  EXPECT_EQ(s.Row(25), " L:  120 100% " + kKeyBar);
  EXPECT_TRUE(KeysThenRow({"Home"}, 2, kLine1));
  EXPECT_TRUE(KeysThenRow({"Down", "Space"}, 2, LineText(3) + "        tabbed"));
  EXPECT_TRUE(KeysThenRowStarts({"Up"}, 2, "Line 002 "));
  EXPECT_EQ(s.Row(3), LineText(3) + "        tabbed");
}

// The keys readers of less try: J and K a line, Ctrl+F and Ctrl+B a page,
// > and < the end and the start, in either case where they are letters.
TEST_F(ViewerTest, TheKeysOfLessMoveAsTheirNamesakes) {
  StartReading();
  EXPECT_TRUE(KeysThenRowStarts({"j"}, 2, "Line 002 "));
  EXPECT_TRUE(KeysThenRow({"J"}, 2, LineText(3) + "        tabbed"));
  EXPECT_TRUE(KeysThenRowStarts({"k"}, 2, "Line 002 "));
  EXPECT_TRUE(KeysThenRow({"K"}, 2, kLine1));
  EXPECT_TRUE(TopIs({"C-f"}, 23));
  EXPECT_TRUE(TopIs({"C-f"}, 45));
  EXPECT_TRUE(TopIs({"C-b"}, 23));
  EXPECT_TRUE(TopIs({">"}, 98));
  EXPECT_EQ(session->Row(24), LineText(120));
  EXPECT_TRUE(KeysThenRow({"<"}, 2, kLine1));
}

TEST_F(ViewerTest, NextAndPreviousSection) {
  StartReading();
  TmuxSession& s = *session;
  EXPECT_TRUE(TopIs({"+"}, 5));
  EXPECT_TRUE(TopIs({"+"}, 40));
  EXPECT_TRUE(TopIs({"+"}, 90));
  // The Down proves that "+" stayed at 90: the top becomes 91 only if the first key moved nothing.
  EXPECT_TRUE(TopIs({"+", "Down"}, 91));  // "+" in the last section does nothing
  // From inside a section "-" goes to that section's own start first; the next one, from the start
  // itself, goes to the section before.
  EXPECT_TRUE(TopIs({"-"}, 90));
  EXPECT_TRUE(TopIs({"-"}, 40));
  EXPECT_TRUE(TopIs({"-"}, 5));
  EXPECT_TRUE(TopIs({"-", "Down"}, 6));  // at the first section's start "-" stays
  EXPECT_TRUE(KeysThenRow({"Home", "Down", "-"}, 2, kLine1));  // before the first section
  EXPECT_EQ(s.Row(25).substr(0, 13), " L:   23  19%");
}

TEST_F(ViewerTest, ShiftsShowTheirMarks) {
  StartReading();
  TmuxSession& s = *session;
  // The mark covers the first visible column: a shift of 1 drops the "L" and hides the "i".
  ASSERT_TRUE(KeysThenRow({"Right"}, 2, "\u00ABne 001 first emphasis second third"));
  EXPECT_EQ(s.Row(3).substr(0, 9), "\u00ABne 002 ");
  EXPECT_EQ(s.Row(3).substr(s.Row(3).size() - 2), "\u00BB");
  // Shifted by 41: line 2's 109 columns end at column 68, without the mark.
  ASSERT_TRUE(KeysThenRow({"Tab", "Tab", "Tab", "Tab", "Tab"}, 5, "\u00AB"));
  std::string digits;
  for (int i = 1; i <= 100; ++i) digits += static_cast<char>('0' + i % 10);
  EXPECT_EQ(s.Row(3), "\u00AB" + digits.substr(33));
  EXPECT_TRUE(KeysThenRow({"C-Left", "C-Left", "C-Left", "C-Left", "C-Left", "C-Left"}, 2, kLine1));
  EXPECT_TRUE(KeysThenRow({"Tab"}, 2, "\u00ABfirst emphasis second third"));
  EXPECT_TRUE(KeysThenRow({"BTab"}, 2, kLine1));
}

TEST_F(ViewerTest, Bookmark) {
  StartReading();
  ASSERT_TRUE(TopIs({"NPage", "NPage"}, 45));
  ASSERT_TRUE(KeysThenRow({"Right"}, 2, "\u00ABne 045"));
  session->SendText("s");
  // Both the line and the shift are undone here, so the next check shows that the bookmark
  // restores the two together.
  EXPECT_TRUE(KeysThenRow({"Home", "Left"}, 2, kLine1));
  EXPECT_TRUE(KeysThenRow({"C-s"}, 2, "\u00ABne 045"));
  EXPECT_EQ(session->Row(25).substr(0, 13), " L:   67  56%");
}

TEST_F(ViewerTest, AltCCyclesThroughAllNineteenSchemes) {
  StartReading();
  TmuxSession& s = *session;
  const std::string first = s.CaptureWithEscapes();
  std::string previous = first;
  for (int press = 1; press <= 19; ++press) {
    s.SendKeys({"M-c"});
    // Compares colours as well as text, since the text stays the same; each scheme must therefore
    // look different from the one before it.
    ASSERT_TRUE(s.WaitUntil([&] { return s.CaptureWithEscapes() != previous; }, 3000))
        << "press " << press;
    previous = s.CaptureWithEscapes();
    EXPECT_EQ(s.Row(2), kLine1);
  }
  EXPECT_EQ(previous, first);  // scheme 18 goes on to 0, where it started
}

TEST_F(ViewerTest, QuitQuestionAnsweredBothWays) {
  SessionOptions options;
  options.holdOpen = true;
  Start(options);
  ASSERT_TRUE(session->WaitForText("<Q>uit"));
  TmuxSession& s = *session;
  // The question overwrites the first 17 columns, the position field and the arrows, while the
  // rest of the key bar stays.
  ASSERT_TRUE(KeysThenRow({"Escape"}, 25,
                          "  Quit? (Y/N) Y  , PgUp/Dn,Hm,End, <F>ind, <R>epeat, "
                          "<P>rint, <T>o file, <Q>uit"));
  EXPECT_TRUE(s.State().cursorVisible);
  // Column 15 is the offered "Y": two blanks, "Quit?", a blank, "(Y/N)" and a blank come before
  // it.
  EXPECT_EQ(s.State().cursorColumn, 15);
  EXPECT_TRUE(KeysThenRow({"n"}, 25, " L:   23  19% " + kKeyBar));
  EXPECT_FALSE(s.State().cursorVisible);
  ASSERT_TRUE(KeysThenRow({"Escape"}, 25,
                          "  Quit? (Y/N) Y  , PgUp/Dn,Hm,End, <F>ind, <R>epeat, "
                          "<P>rint, <T>o file, <Q>uit"));
  s.SendText("y");
  ASSERT_TRUE(s.WaitForText(ExitLine(0)));
  EXPECT_FALSE(s.State().alternateScreen);
  EXPECT_TRUE(s.State().cursorVisible);
}

TEST_F(ViewerTest, QEndsWithExitCodeZero) {
  SessionOptions options;
  options.holdOpen = true;
  Start(options);
  ASSERT_TRUE(session->WaitForText("<Q>uit"));
  // No answer is sent after this: unlike Escape, the key ends the viewer without a question.
  session->SendText("q");
  EXPECT_TRUE(session->WaitForText(ExitLine(0)));
}

TEST_F(ViewerTest, BadColourArgumentLeavesTwoLinesOnTheNormalScreen) {
  // One value just past the highest scheme and one that is not a number; both end with status 0.
  for (const char* argument : {"19", "x"}) {
    SessionOptions options;
    options.holdOpen = true;
    Start(options, {argument});
    ASSERT_TRUE(session->WaitForText(ExitLine(0))) << argument;
    const std::string screen = session->Capture();
    // The line breaks on both sides require the message to stand on a line of its own, below
    // another one.
    EXPECT_NE(screen.find("\nValid colours 0..18\n"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("<Q>uit"), std::string::npos);
    EXPECT_FALSE(session->State().alternateScreen);
  }
}

TEST_F(ViewerTest, GoodColourArgumentIsUsed) {
  Start({}, {"18"});
  ASSERT_TRUE(session->WaitForText("<Q>uit"));
  // Scheme 18 is black on white text: SGR 30 and 107 (bright white) or 47.
  const std::string screen = session->CaptureWithEscapes();
  EXPECT_NE(screen.find("Line 001"), std::string::npos);
  EXPECT_TRUE(screen.find("107m") != std::string::npos || screen.find("47m") != std::string::npos)
      << screen;
}

TEST_F(ViewerTest, FiftyRowTerminal) {
  SessionOptions options;
  options.rows = 50;
  StartReading(options);
  TmuxSession& s = *session;
  EXPECT_EQ(s.Row(49), LineText(48));
  EXPECT_EQ(s.Row(50), " L:   48  40% " + kKeyBar);
  // With 48 text rows a page moves 47 lines, from 1 to 48, and the last line shown is 48 + 47 =
  // 95.
  EXPECT_TRUE(TopIs({"NPage"}, 48));
  EXPECT_EQ(s.Row(49), LineText(95));
}

TEST_F(ViewerTest, ResizeWhileReading) {
  StartReading();
  TmuxSession& s = *session;
  ASSERT_TRUE(TopIs({"NPage"}, 23));
  s.Resize(80, 50);
  // A resize keeps the top line and changes only how many follow: 23 + 47 = 70 here, and 70 + 22 =
  // 92 once back at 25 rows.
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(50) == " L:   70  58% " + kKeyBar; }, 3000))
      << s.Row(50);
  EXPECT_EQ(s.Row(2), LineText(23));
  EXPECT_EQ(s.Row(49), LineText(70));
  EXPECT_TRUE(TopIs({"NPage"}, 70));
  s.Resize(80, 25);
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(25) == " L:   92  77% " + kKeyBar; }, 3000))
      << s.Row(25);
  EXPECT_EQ(s.Row(24), LineText(92));
  EXPECT_EQ(s.Row(1).substr(0, 18), "Navigation Fixture");
}

}  // namespace
}  // namespace tome::e2e
