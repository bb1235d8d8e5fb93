// The terminal platform in a real terminal, through key_echo: keys as the
// terminal sends them, size changes, the terminal given back at the end,
// and a terminal that goes away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

// The tests start a program in its own tmux session, send it keys, sizes or signals, and poll the
// captured screen until the expected text appears. Because the wait is on visible text, a check
// for something absent comes only after a wait that proves the new screen is there. Where the
// state after the program ends matters, holdOpen keeps a shell in the pane that shows an exit
// line, so the normal screen and the cursor can still be read. EveryProgramTest puts the same
// demands on two programs.
constexpr const char* kKeyEcho = KEY_ECHO_BIN;

// The number of keys key_echo has shown so far (row 2 is "key N: ...").
int KeysShown(TmuxSession& session) {
  // The count starts after the four characters of "key " and atoi stops at the colon, so "key 12:
  // ascii=61" gives 12. A row 2 of another form, as before the first key, gives 0.
  std::string row = session.Row(2);
  return row.rfind("key ", 0) == 0 ? std::atoi(row.c_str() + 4) : 0;
}

TEST(TerminalTest, KeysArriveAsPcKeyReports) {
  TmuxSession session({kKeyEcho});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("key_echo rows=25"));
  struct Case {
    std::vector<std::string> keys;  // tmux key names
    const char* report;
  };
  // Both values are hexadecimal. Keys without a character report ascii=00 and are told apart by
  // scan alone, while Tab and BTab share scan=0F and differ in ascii.
  const Case cases[] = {
      {{"a"}, "ascii=61 scan=1E"},       {{"C-s"}, "ascii=13 scan=1F"},  // flow control is off
      {{"C-q"}, "ascii=11 scan=10"},     {{"C-l"}, "ascii=0C scan=26"},
      {{"C-v"}, "ascii=16 scan=2F"},     {{"C-o"}, "ascii=0F scan=18"},
      {{"Enter"}, "ascii=0D scan=1C"},   {{"BSpace"}, "ascii=08 scan=0E"},
      {{"Tab"}, "ascii=09 scan=0F"},     {{"BTab"}, "ascii=00 scan=0F"},
      {{"Escape"}, "ascii=1B scan=01"},  {{"Up"}, "ascii=00 scan=48"},
      {{"Left"}, "ascii=00 scan=4B"},    {{"Home"}, "ascii=00 scan=47"},
      {{"End"}, "ascii=00 scan=4F"},     {{"PPage"}, "ascii=00 scan=49"},
      {{"NPage"}, "ascii=00 scan=51"},   {{"IC"}, "ascii=00 scan=52"},
      {{"DC"}, "ascii=00 scan=53"},      {{"F1"}, "ascii=00 scan=3B"},
      {{"F10"}, "ascii=00 scan=44"},     {{"F12"}, "ascii=00 scan=86"},
      {{"S-F3"}, "ascii=00 scan=56"},    {{"C-F1"}, "ascii=00 scan=5E"},
      {{"C-Left"}, "ascii=00 scan=73"},  {{"C-Right"}, "ascii=00 scan=74"},
      {{"C-Home"}, "ascii=00 scan=77"},  {{"C-PPage"}, "ascii=00 scan=84"},
      {{"C-NPage"}, "ascii=00 scan=76"}, {{"M-c"}, "ascii=00 scan=2E"},
      {{"M-Left"}, "ascii=00 scan=9B"},
  };
  for (const Case& c : cases) {
    // The number makes each expected text new: after four keys the wait is for "key 5: ...", which
    // an earlier report of the same key still on the screen cannot satisfy.
    int before = KeysShown(session);
    session.SendKeys(c.keys);
    std::string expected = "key " + std::to_string(before + 1) + ": " + c.report;
    EXPECT_TRUE(session.WaitForText(expected, 3000)) << c.keys[0] << " gave " << session.Row(2);
  }
  int before = KeysShown(session);
  // The character is two bytes in UTF-8 but must count as one key: bytes reported singly would put
  // another code under the next number.
  session.SendText("\u00e9");  // e acute, code page 437 82h
  EXPECT_TRUE(session.WaitForText("key " + std::to_string(before + 1) + ": ascii=82 scan=00"));
}

TEST(TerminalTest, ASizeChangeIsReportedAndSetsTheRows) {
  TmuxSession session({kKeyEcho});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("key_echo rows=25"));
  session.Resize(80, 50);
  EXPECT_TRUE(session.WaitForText("key_echo rows=50"));
  // The size change also arrives as a report in the form of a key, with a scan code of its own.
  EXPECT_TRUE(session.WaitForText("ascii=00 scan=FF"));
  // Every row count from 24 to 50 is the terminal's own; a taller one shows 50.
  for (int rows : {46, 24, 30, 43, 60, 25}) {
    session.Resize(90, rows);
    // Neighbouring sizes in the list give different row counts (43, then 50 for 60, then 25), so
    // the text of the previous size cannot end the wait early.
    EXPECT_TRUE(session.WaitForText("key_echo rows=" + std::to_string(std::min(rows, 50))))
        << rows << " rows";
  }
}

TEST(TerminalTest, ATooSmallTerminalShowsANoticeUntilItGrows) {
  TmuxSession session({kKeyEcho});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("key_echo rows=25"));
  session.Resize(60, 20);
  EXPECT_TRUE(session.WaitForText("Terminal too small"));
  EXPECT_TRUE(session.WaitForText("this one is 60x20."));
  // The width is now enough, so the height alone keeps the notice up; 24 rows below is the first
  // size that ends it.
  session.Resize(80, 23);  // one row short
  EXPECT_TRUE(session.WaitForText("this one is 80x23."));
  session.SendKeys({"x"});  // dropped: the reader cannot see what it would do
  session.Resize(80, 24);
  EXPECT_TRUE(session.WaitForText("key_echo rows=24"));
  EXPECT_EQ(session.Capture().find("Terminal too small"), std::string::npos);
  // 78 is the hexadecimal code of "x", so its report would show here had the key been kept until
  // the terminal grew.
  EXPECT_EQ(session.Capture().find("ascii=78"), std::string::npos);
}

TEST(TerminalTest, TheTerminalIsGivenBackInItsNormalMode) {
  SessionOptions options;
  options.holdOpen = true;
  TmuxSession session({kKeyEcho}, options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("key_echo rows=25"));
  PaneState running = session.State();
  EXPECT_TRUE(running.alternateScreen);
  EXPECT_FALSE(running.cursorVisible);
  session.SendKeys({"q"});
  ASSERT_TRUE(session.WaitForText(ExitLine(0)));
  PaneState after = session.State();
  EXPECT_FALSE(after.alternateScreen);
  EXPECT_TRUE(after.cursorVisible);
  std::string screen = session.Capture();
  // The one key counted is the "q" that ended the program.
  EXPECT_NE(screen.find("key_echo: 1 keys"), std::string::npos);  // kept for the normal screen
  EXPECT_EQ(screen.find("key_echo rows"), std::string::npos);
}

TEST(TerminalTest, SigtermGivesTheTerminalBack) {
  SessionOptions options;
  options.holdOpen = true;
  TmuxSession session({kKeyEcho}, options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("key_echo rows=25"));
  std::string pids = session.Tmux({"list-panes", "-a", "-F", "#{pane_pid}"});
  // The pane runs the holding shell; key_echo is its child.
  std::string children = "/proc/" + std::to_string(std::atoi(pids.c_str())) + "/task/" +
                         std::to_string(std::atoi(pids.c_str())) + "/children";
  std::ifstream file(children);
  int pid = 0;
  file >> pid;
  // The pid stays 0 if the children file cannot be opened or is empty. The test must stop then,
  // since kill with pid 0 would signal the test's own process group.
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  // A shell reports a child ended by a signal as 128 plus its number, here 128 + 15 = 143.
  ASSERT_TRUE(session.WaitForText(ExitLine(128 + SIGTERM)));
  PaneState after = session.State();
  EXPECT_FALSE(after.alternateScreen);
  EXPECT_TRUE(after.cursorVisible);
}

// What holds for every program on the terminal platform, shown with
// key_echo and with screen_check: the program and what it shows when ready.
struct Program {
  const char* name;
  const char* path;
  const char* ready;
};

// Names each case by its program in test output.
void PrintTo(const Program& p, std::ostream* os) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
  // printed.
  const std::string path = p.path;
  *os << path.substr(path.find_last_of('/') + 1);
}

class EveryProgramTest : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (std::string(GetParam().path).empty()) GTEST_SKIP() << "not built";
  }
};

TEST_P(EveryProgramTest, ClosingTheTerminalEndsItAndWaitingNeverSpins) {
  TmuxSession session({GetParam().path});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText(GetParam().ready));
  // The pid is read while the session is alive, because it is needed after Kill to see that the
  // process has ended.
  int pid = session.State().pid;
  ASSERT_GT(pid, 0);
  // Waiting for a key takes no processor time.
  long before = ProcessCpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // At the usual 100 ticks a second, a busy loop would use about 50 in this half second; 5 leaves
  // room for stray work.
  EXPECT_LE(ProcessCpuTicks(pid) - before, 5);
  session.Kill();
  EXPECT_TRUE(session.WaitUntil([&] { return ProcessEnded(pid); }));
}

TEST_P(EveryProgramTest, AnUnknownTerminalTypeEndsItWithAMessageAndExitCode1) {
  SessionOptions options;
  options.term = "no-such-terminal";
  options.holdOpen = true;
  TmuxSession session({GetParam().path}, options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText(ExitLine(1)));
  EXPECT_NE(session.Capture().find("unknown terminal type \"no-such-terminal\""),
            std::string::npos);
  EXPECT_FALSE(session.State().alternateScreen);
}

INSTANTIATE_TEST_SUITE_P(Programs, EveryProgramTest,
                         ::testing::Values(Program{"key_echo", KEY_ECHO_BIN, "key_echo rows="},
                                           Program{"screen_check", SCREEN_CHECK_BIN, "Esc ends:"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TomeTest, AnUnknownTerminalTypeEndsItBeforeTheScreenIsTouched) {
  if (access(TOME_BIN, X_OK) != 0) GTEST_SKIP() << "tome is not built";
  SessionOptions options;
  options.term = "no-such-terminal";
  options.holdOpen = true;
  TmuxSession session({TOME_BIN}, options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText(ExitLine(1)));
  EXPECT_NE(session.Capture().find("tome: unknown terminal type \"no-such-terminal\""),
            std::string::npos);
  EXPECT_FALSE(session.State().alternateScreen);
}

}  // namespace
}  // namespace tome::e2e
