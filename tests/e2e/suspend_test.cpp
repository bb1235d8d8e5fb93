// Ctrl+Z in a shell with job control: the viewer gives the terminal back and
// stops; fg brings it back on the whole screen, at the terminal's size then.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";
constexpr char kPrompt[] = "shell$";  // PS1 with its blank, which a capture drops

// How many times the shell's prompt stands on the screen.
int Prompts(TmuxSession& session) {
  std::string screen = session.Capture();
  int count = 0;
  for (size_t at = screen.find(kPrompt); at != std::string::npos; at = screen.find(kPrompt, at + 1))
    ++count;
  return count;
}

class SuspendTest : public ::testing::Test {
 protected:
  // A shell with job control, and the viewer started from it.
  void SetUp() override {
    if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    SessionOptions options;
    options.environment = {{"PS1", std::string(kPrompt) + " "}, {"ENV", ""}};
    shell = std::make_unique<TmuxSession>(std::vector<std::string>{"sh", "-i"}, options);
    ASSERT_TRUE(shell->started());
    ASSERT_TRUE(shell->WaitForText(kPrompt));
    Type(kNav);
    ASSERT_TRUE(shell->WaitForText("Line 001"));
  }
  void Type(const std::string& line) {
    shell->SendText(line);
    shell->SendKeys({"Enter"});
  }
  std::unique_ptr<TmuxSession> shell;
};

TEST_F(SuspendTest, CtrlZStopsTheViewerAndFgBringsItBack) {
  TmuxSession& session = *shell;
  session.SendKeys({"NPage"});
  ASSERT_TRUE(session.WaitForText("L:   45"));  // lines 23 to 45
  EXPECT_TRUE(session.State().alternateScreen);

  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitUntil([&] { return Prompts(session) == 2; })) << session.Capture();
  PaneState stopped = session.State();
  EXPECT_FALSE(stopped.alternateScreen);
  EXPECT_TRUE(stopped.cursorVisible);
  EXPECT_EQ(session.Capture().find("Line 023"), std::string::npos);

  // The terminal grows while the viewer is stopped; it comes back at 30 rows.
  session.Resize(80, 30);
  Type("fg");
  ASSERT_TRUE(session.WaitUntil([&] { return session.State().alternateScreen; }));
  ASSERT_TRUE(session.WaitForText("Line 024")) << session.Capture();
  EXPECT_TRUE(session.WaitUntil([&] {
    return session.Row(30).find("<Q>uit") != std::string::npos;
  })) << session.Capture();
  EXPECT_FALSE(session.State().cursorVisible);

  // Keys work again, and Q gives the shell its terminal back.
  session.SendKeys({"Down"});
  EXPECT_TRUE(session.WaitForText("L:   51")) << session.Capture();
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitUntil([&] { return !session.State().alternateScreen; }));
  EXPECT_TRUE(session.WaitUntil([&] { return Prompts(session) == 3; })) << session.Capture();
}

// Continued in the background (bg), the viewer leaves the terminal to the
// shell and waits; fg brings it back on the whole screen without a key.
TEST_F(SuspendTest, ContinuedInTheBackgroundItWaitsForFg) {
  TmuxSession& session = *shell;
  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitUntil([&] { return Prompts(session) == 2; })) << session.Capture();
  Type("bg");
  ASSERT_TRUE(session.WaitUntil([&] { return Prompts(session) == 3; })) << session.Capture();
  Type("jobs");
  ASSERT_TRUE(session.WaitForText("Running")) << session.Capture();
  EXPECT_FALSE(session.State().alternateScreen);
  Type("fg");
  ASSERT_TRUE(session.WaitUntil([&] { return session.State().alternateScreen; }));
  EXPECT_TRUE(session.WaitUntil([&] { return session.Row(2).rfind("Line 001", 0) == 0; }))
      << session.Capture();
  EXPECT_TRUE(session.WaitUntil([&] {
    return session.Row(25).find("<Q>uit") != std::string::npos;
  })) << session.Capture();
}

// A line down scrolls the text window in a scroll region of its rows; the
// shell gets its whole screen to scroll again, after a stop and after the
// end: its lines run on to the last row.
TEST_F(SuspendTest, TheShellScrollsItsWholeScreenAfterAStopAndAtTheEnd) {
  TmuxSession& session = *shell;
  auto shellScrollsToTheBottom = [&] {
    Type("seq 1 40");
    return session.WaitUntil([&] {
      return session.Row(24) == "40" && session.Row(25).rfind(kPrompt, 0) == 0;
    });
  };
  session.SendKeys({"Down"});
  ASSERT_TRUE(session.WaitForText("L:   24"));
  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitUntil([&] { return Prompts(session) == 2; })) << session.Capture();
  EXPECT_TRUE(shellScrollsToTheBottom()) << session.Capture();

  Type("fg");
  ASSERT_TRUE(session.WaitUntil([&] { return session.State().alternateScreen; }));
  session.SendKeys({"Down"});
  ASSERT_TRUE(session.WaitForText("L:   25")) << session.Capture();
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitUntil([&] { return !session.State().alternateScreen; }));
  EXPECT_TRUE(shellScrollsToTheBottom()) << session.Capture();
}

}  // namespace
}  // namespace tome::e2e
