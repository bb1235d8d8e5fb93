// Program links in a real terminal, on the fixture book "links": scripts in
// a directory on PATH (the working directory too) print a line, wait, or leave the terminal raw; the
// swap file goes to a directory of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/program_files.h"

namespace tome::e2e {
namespace {

const std::string kLinks = std::string(FIXTURE_DIR) + "/links";
const std::string kReturnPrompt = "Press any key to return to text viewer";

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.Script("hello",
                 "echo \"hello from the link: $*\"\n"
                 "for f in \"$TMPDIR\"/*; do echo \"${f##*/}\"; done\n"
                 "echo \"$*\" >> ran");
    files.Script("sleeper", "echo sleeping; exec sleep 30");
    files.Script("spoil", "echo spoilt > \"$TMPDIR/btswap1.\\$\\$\\$\"");
    files.Script("rawmode", "stty raw -echo; printf '\\033[?25l\\033(0\\033[1;31mraw\\n'");
  }
  void Start(int rows = 25, bool holdOpen = false) {
    if (access(kLinks.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    SessionOptions options;
    options.rows = rows;
    options.workingDirectory = files.root;
    // The scripts are found along PATH (the current directory is not searched).
    const char* path = std::getenv("PATH");
    options.environment = {{"TMPDIR", files.SwapDir()},
                           {"PATH", files.root + ":" + (path ? path : "/usr/bin:/bin")}};
    options.holdOpen = holdOpen;
    session = std::make_unique<TmuxSession>(std::vector<std::string>{kLinks}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("<Q>uit"));
  }
  // Opens the bar with X, moves it down `downs` times and runs the link.
  void RunLink(int downs) {
    session->SendKeys({"x"});
    ASSERT_TRUE(session->WaitForText("Select program to execute"));
    for (int i = 0; i < downs; ++i) session->SendKeys({"Down"});
    session->SendKeys({"Enter"});
  }
  bool RowIs(int row, const std::string& text, int timeoutMs = 5000) {
    return session->WaitUntil([&] { return session->Row(row) == text; }, timeoutMs);
  }
  // The viewer's own process (the pane runs it, or the shell holding it open).
  int ViewerPid() {
    int pane = std::atoi(session->Tmux({"display-message", "-p", "#{pane_pid}"}).c_str());
    return pane;
  }

  ProgramFiles files;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(LinksTest, AScriptRunsAndTheViewerComesBack) {
  Start(25, true);
  session->SendKeys({"Down"});
  ASSERT_TRUE(RowIs(2, "Line 02"));
  RunLink(0);
  ASSERT_TRUE(session->WaitForText("hello from the link: one two"));
  EXPECT_EQ(session->Row(1), "Executing HELLO");
  EXPECT_EQ(session->Row(2), "hello from the link: one two");
  EXPECT_EQ(session->Row(3), "btswap1.$$$");  // the swap file, while the program runs
  ASSERT_TRUE(RowIs(25, std::string(21, ' ') + kReturnPrompt));
  EXPECT_FALSE(session->State().alternateScreen);  // the program's screen stays in view
  session->SendKeys({"a"});
  ASSERT_TRUE(RowIs(2, "Line 02"));
  EXPECT_EQ(session->Row(1).substr(0, 12), "Link Fixture");
  EXPECT_EQ(session->Row(25).substr(0, 9), " L:   24 ");
  EXPECT_TRUE(session->State().alternateScreen);
  EXPECT_TRUE(std::filesystem::is_empty(files.SwapDir()));
  EXPECT_EQ(files.Read("ran"), "one two\n");
  // At the end the normal screen keeps what the program wrote, not the prompt.
  session->SendKeys({"q"});
  ASSERT_TRUE(session->WaitForText(ExitLine(0)));
  EXPECT_NE(session->Capture().find("hello from the link: one two"), std::string::npos);
  EXPECT_EQ(session->Capture().find(kReturnPrompt), std::string::npos);
}

// After a line down the viewer scrolls its text window in a scroll region;
// a linked program gets the whole screen to scroll: its lines run up past
// the first row.
TEST_F(LinksTest, TheProgramScrollsTheWholeScreen) {
  files.Script("hello", "seq 1 40");
  Start();
  session->SendKeys({"Down"});
  ASSERT_TRUE(RowIs(2, "Line 02"));
  RunLink(0);
  ASSERT_TRUE(session->WaitForText(kReturnPrompt));
  EXPECT_EQ(session->Row(24), "40") << session->Capture();
  EXPECT_NE(session->Row(1), "Executing HELLO") << session->Capture();
  session->SendKeys({"a"});
  ASSERT_TRUE(RowIs(2, "Line 02"));
  session->SendKeys({"Down"});
  EXPECT_TRUE(RowIs(2, "Say hello")) << session->Capture();
  EXPECT_EQ(session->Row(24), "Line 25");
}

TEST_F(LinksTest, TheOneLinkOnTheScreenRunsAtOnce) {
  Start();
  session->SendKeys({"NPage"});
  ASSERT_TRUE(RowIs(2, "Line 23"));
  session->SendKeys({"x"});
  ASSERT_TRUE(session->WaitForText(kReturnPrompt));
  EXPECT_EQ(session->Row(2), "hello from the link: alone");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(RowIs(2, "Line 23"));
}

TEST_F(LinksTest, NoPauseLinkReturnsAtOnce) {
  Start();
  RunLink(1);
  ASSERT_TRUE(session->WaitUntil([&] { return files.Exists("ran"); }));
  ASSERT_TRUE(RowIs(2, "Line 01"));
  EXPECT_EQ(session->Capture().find(kReturnPrompt), std::string::npos);
  EXPECT_EQ(files.Read("ran"), "quiet\n");
}

TEST_F(LinksTest, AMissingProgramIsReported) {
  Start();
  RunLink(2);
  ASSERT_TRUE(RowIs(10, std::string(21, ' ') + "NOSUCHPROG not found.  Press any key."));
  session->SendKeys({"Space"});
  ASSERT_TRUE(RowIs(2, "Line 01"));
}

TEST_F(LinksTest, AFiftyRowTerminal) {
  Start(50);
  RunLink(0);
  ASSERT_TRUE(RowIs(50, std::string(21, ' ') + kReturnPrompt));
  session->SendKeys({"a"});
  ASSERT_TRUE(RowIs(49, "Line 48"));
  EXPECT_EQ(session->Row(50).substr(0, 9), " L:   48 ");
}

TEST_F(LinksTest, CtrlCEndsTheProgramAndNotTheViewer) {
  Start();
  RunLink(3);
  ASSERT_TRUE(session->WaitForText("sleeping"));
  ASSERT_TRUE(session->WaitUntil([&] { return !std::filesystem::is_empty(files.SwapDir()); }));
  // The program dies of the signal; the viewer, which ignores it meanwhile,
  // takes that as a program that ran.
  session->SendKeys({"C-c"});
  ASSERT_TRUE(session->WaitForText(kReturnPrompt));
  session->SendKeys({"a"});
  ASSERT_TRUE(RowIs(2, "Line 01"));
  EXPECT_TRUE(std::filesystem::is_empty(files.SwapDir()));
}

TEST_F(LinksTest, TheSwapFileGoesWhenTheViewerIsKilledDuringARun) {
  Start();
  RunLink(3);
  ASSERT_TRUE(session->WaitForText("sleeping"));
  ASSERT_TRUE(session->WaitUntil([&] { return !std::filesystem::is_empty(files.SwapDir()); }));
  kill(ViewerPid(), SIGTERM);
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_TRUE(std::filesystem::is_empty(files.SwapDir()));
}

TEST_F(LinksTest, TheSwapFileGoesWhenTheTerminalIsClosedDuringARun) {
  Start();
  RunLink(3);
  ASSERT_TRUE(session->WaitForText("sleeping"));
  ASSERT_TRUE(session->WaitUntil([&] { return !std::filesystem::is_empty(files.SwapDir()); }));
  const int pid = ViewerPid();
  ASSERT_GT(pid, 0);
  session->Kill();
  ASSERT_TRUE(session->WaitUntil([&] { return ProcessEnded(pid); }));
  // (Polled all the same: the file goes before the viewer ends.)
  EXPECT_TRUE(session->WaitUntil([&] { return std::filesystem::is_empty(files.SwapDir()); }));
}

TEST_F(LinksTest, ASpoiltSwapFileEndsTheViewerWithItsExitCode) {
  Start(25, true);
  RunLink(7);
  ASSERT_TRUE(session->WaitForText(ExitLine(254)));
  EXPECT_FALSE(session->State().alternateScreen);
  EXPECT_TRUE(std::filesystem::is_empty(files.SwapDir()));
}

TEST_F(LinksTest, AProgramThatLeavesTheTerminalRawOrInGraphics) {
  Start(25, true);
  RunLink(4);
  ASSERT_TRUE(session->WaitForText(kReturnPrompt));
  session->SendKeys({"a"});
  ASSERT_TRUE(RowIs(2, "Line 01"));
  EXPECT_EQ(session->Row(4), "Say hello");  // plain characters, not line drawing
  session->SendKeys({"Down"});
  ASSERT_TRUE(RowIs(2, "Line 02"));  // keys still arrive one by one
  session->SendKeys({"q"});
  ASSERT_TRUE(session->WaitForText(ExitLine(0)));
  std::string tty = session->Tmux({"display-message", "-p", "#{pane_tty}"});
  tty.erase(tty.find_last_not_of("\n") + 1);
  std::string modes;
  if (FILE* stty = popen(("stty -a < " + tty).c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, stty)) modes += buffer;
    pclose(stty);
  }
  EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_TRUE(session->State().cursorVisible);
}

}  // namespace
}  // namespace tome::e2e
