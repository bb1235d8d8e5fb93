// The screen layer on a real terminal, through screen_check: glyphs,
// colours and the cursor as a terminal shows them, in 25 and 50 rows, in
// colour, in 8 colours and in monochrome. (Closing its terminal and an
// unknown terminal type are in terminal_test.cpp.)
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

constexpr const char* kScreenCheck = SCREEN_CHECK_BIN;
constexpr const char* kTitle = "Tome screen check";

// A session running screen_check, ready when its title shows.
class ScreenCheckTest : public ::testing::Test {
 protected:
  void Start(SessionOptions options = {}) {
    if (std::string(kScreenCheck).empty() || access(kScreenCheck, X_OK) != 0) {
      GTEST_SKIP() << "screen_check is not built";
    }
    session = std::make_unique<TmuxSession>(std::vector<std::string>{kScreenCheck}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("Esc ends:"));
  }

  // The row of the escaped capture that holds `text`.
  std::string EscapedRowWith(const std::string& text) {
    std::istringstream lines(session->CaptureWithEscapes());
    for (std::string line; std::getline(lines, line);) {
      if (line.find(text) != std::string::npos) return line;
    }
    return "";
  }

  std::unique_ptr<TmuxSession> session;
};

class ScreenCheckRowsTest : public ScreenCheckTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenCheckRowsTest, ShowsGlyphsColoursAndTheCursor) {
  int rows = GetParam();
  SessionOptions options;
  options.rows = rows;
  Start(options);
  TmuxSession& s = *session;

  // Glyphs: the title centred, frames, the graphics of 01h-1Fh and B0h-DFh.
  EXPECT_EQ(s.Row(1), std::string(31, ' ') + kTitle);
  EXPECT_EQ(s.Row(3).rfind(" \u250C\u2500\u2500\u2500", 0), 0u) << s.Row(3);
  EXPECT_NE(s.Row(3).find("\u2554\u2550"), std::string::npos);
  EXPECT_EQ(s.Row(12),
            " 01h-1Fh: \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640"
            "\u266A\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193"
            "\u2192\u2190\u221F\u2194\u25B2\u25BC");
  EXPECT_EQ(s.Row(13).rfind(" B0h-DFh: \u2591\u2592\u2593\u2502\u2524", 0), 0u) << s.Row(13);
  EXPECT_NE(s.Capture().find("\u2502    A pop-up of style 6     \u2502"), std::string::npos);
  EXPECT_EQ(s.Row(rows).rfind(" Type, Enter echoes, Esc ends:", 0), 0u);

  // Colours: bright white on blue, yellow on red, and bright backgrounds
  // (blinking is off) as ANSI colours.
  EXPECT_NE(EscapedRowWith(kTitle).find("\x1b[97m\x1b[44m Tome screen check "), std::string::npos);
  EXPECT_NE(EscapedRowWith("yellow on red").find("\x1b[93m\x1b[41myellow on red"),
            std::string::npos);
  std::string screen = session->CaptureWithEscapes();
  EXPECT_NE(screen.find("\x1b[30m\x1b[47m 0 \x1b[34m\x1b[40m 1 \x1b[32m 2 \x1b[36m 3 \x1b[31m 4 "),
            std::string::npos);
  EXPECT_NE(screen.find("\x1b[100m   \x1b[104m   \x1b[102m   "), std::string::npos);

  // The cursor: visible in the input field after the prompt, on the last row.
  PaneState state = s.State();
  EXPECT_TRUE(state.alternateScreen);
  EXPECT_TRUE(state.cursorVisible);
  EXPECT_EQ(state.cursorRow, rows);
  EXPECT_EQ(state.cursorColumn, 32);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenCheckRowsTest, ::testing::Values(25, 50),
                         ::testing::PrintToStringParamName());

TEST_F(ScreenCheckTest, TypedTextIsEchoedAfterEnter) {
  Start();
  session->SendText("hello");
  session->SendKeys({"Enter"});
  EXPECT_TRUE(session->WaitForText("You typed: hello"));
}

TEST_F(ScreenCheckTest, EscEndsItWithTheTerminalInNormalMode) {
  SessionOptions options;
  options.holdOpen = true;
  Start(options);
  session->SendKeys({"Escape"});
  ASSERT_TRUE(session->WaitForText(ExitLine(0)));
  PaneState state = session->State();
  EXPECT_FALSE(state.alternateScreen);
  EXPECT_TRUE(state.cursorVisible);
  EXPECT_EQ(session->Capture().find(kTitle), std::string::npos);
}

TEST_F(ScreenCheckTest, EightColoursShowBrightForegroundsBold) {
  SessionOptions options;
  options.term = "xterm";  // 8 colours
  Start(options);
  std::string title = EscapedRowWith(kTitle);
  EXPECT_NE(title.find("\x1b[1m"), std::string::npos);
  EXPECT_NE(title.find("\x1b[44m"), std::string::npos);
  EXPECT_FALSE(std::regex_search(session->CaptureWithEscapes(), std::regex("\x1b\\[(9|10)[0-7]m")));
}

TEST_F(ScreenCheckTest, NoColorGivesAMonochromeScreen) {
  SessionOptions options;
  options.environment = {{"NO_COLOR", "1"}};
  Start(options);
  std::string screen = session->CaptureWithEscapes();
  EXPECT_FALSE(std::regex_search(screen, std::regex("\x1b\\[(3|4|9|10)[0-7]m"))) << screen;
  EXPECT_NE(screen.find("\x1b[7m"), std::string::npos);                  // the input field, 70h
  EXPECT_NE(EscapedRowWith(kTitle).find("\x1b[1m"), std::string::npos);  // 1Fh: bright
}

}  // namespace
}  // namespace tome::e2e
