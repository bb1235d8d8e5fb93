// Signals and the terminal, seen on a pty: every signal that ends tome gives
// the terminal back first (its modes as found, the alternate screen left,
// the cursor shown) and then ends it as that signal does; Ctrl+C and
// Ctrl+Backslash are SIGINT and SIGQUIT; leaving sends only what undoes
// what tome did.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/e2e/pty_session.h"

namespace tome::e2e {
namespace {

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";
// xterm-256color: the alternate screen, the cursor shown, a cursor style.
constexpr char kEnterAlternate[] = "\x1b[?1049h";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kUnderlineCursor[] = "\x1b[4 q";
constexpr char kResetCursorStyle[] = "\x1b[2 q";

// The terminal is as it was before the program: echo, canonical input and
// signal keys as found, output processing on.
void ExpectModesAsFound(PtySession& session) {
  termios now = session.Modes();
  const termios& before = session.modesAtStart();
  EXPECT_EQ(now.c_lflag, before.c_lflag);
  EXPECT_EQ(now.c_iflag, before.c_iflag);
  EXPECT_EQ(now.c_oflag, before.c_oflag);
  EXPECT_NE(now.c_lflag & ECHO, 0u);
  EXPECT_NE(now.c_lflag & ICANON, 0u);
}

// The last thing sent switched to the normal screen and showed the cursor.
void ExpectNormalScreen(PtySession& session) {
  const std::string& out = session.Output();
  ASSERT_NE(out.find(kEnterAlternate), std::string::npos);
  EXPECT_NE(After(out, kEnterAlternate).find(kLeaveAlternate), std::string::npos);
  size_t hidden = out.rfind(kHideCursor), shown = out.rfind(kShowCursor);
  EXPECT_TRUE(shown != std::string::npos && (hidden == std::string::npos || shown > hidden));
}

class TomeOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  }
  // Starts the fixture book and waits for its first screen.
  void Start(const PtyOptions& options = {}) {
    session = std::make_unique<PtySession>(std::vector<std::string>{kNav}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForOutput("Line 001"));
  }
  std::unique_ptr<PtySession> session;
};

struct SignalCase {
  const char* name;
  int number;  // 0: the first real-time signal
  char key;    // the key that sends it, or 0 for kill()
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingSignalTest : public TomeOnPty, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(EndingSignalTest, GivesTheTerminalBackThenEndsAsTheSignalDoes) {
  const SignalCase& c = GetParam();
  int number = c.number != 0 ? c.number : SIGRTMIN;
  Start();
  if (c.key != 0) {
    session->Type(std::string(1, c.key));
  } else {
    kill(session->pid(), number);
  }
  ASSERT_TRUE(session->WaitForEnd());
  ASSERT_TRUE(WIFSIGNALED(session->status())) << "exit status " << session->status();
  EXPECT_EQ(WTERMSIG(session->status()), number) << strsignal(WTERMSIG(session->status()));
  ExpectModesAsFound(*session);
  ExpectNormalScreen(*session);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    ::testing::Values(SignalCase{"CtrlC", SIGINT, '\x03'},
                      SignalCase{"CtrlBackslash", SIGQUIT, '\x1c'}, SignalCase{"INT", SIGINT, 0},
                      SignalCase{"QUIT", SIGQUIT, 0}, SignalCase{"TERM", SIGTERM, 0},
                      SignalCase{"HUP", SIGHUP, 0}, SignalCase{"USR1", SIGUSR1, 0},
                      SignalCase{"USR2", SIGUSR2, 0}, SignalCase{"PIPE", SIGPIPE, 0},
                      SignalCase{"ALRM", SIGALRM, 0}, SignalCase{"XCPU", SIGXCPU, 0},
                      SignalCase{"XFSZ", SIGXFSZ, 0}, SignalCase{"VTALRM", SIGVTALRM, 0},
                      SignalCase{"PROF", SIGPROF, 0}, SignalCase{"SYS", SIGSYS, 0},
                      SignalCase{"IO", SIGIO, 0}, SignalCase{"PWR", SIGPWR, 0},
                      SignalCase{"TRAP", SIGTRAP, 0}, SignalCase{"ABRT", SIGABRT, 0},
                      SignalCase{"SEGV", SIGSEGV, 0}, SignalCase{"BUS", SIGBUS, 0},
                      SignalCase{"FPE", SIGFPE, 0}, SignalCase{"ILL", SIGILL, 0},
                      SignalCase{"RTMIN", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A signal ignored when tome starts (nohup) stays ignored.
TEST_F(TomeOnPty, ASignalIgnoredAtStartStaysIgnored) {
  PtyOptions options;
  options.ignoredSignals = {SIGHUP, SIGUSR1};
  Start(options);
  kill(session->pid(), SIGHUP);
  kill(session->pid(), SIGUSR1);
  session->Type("q");  // ends it normally: the signals did nothing
  ASSERT_TRUE(session->WaitForEnd());
  ASSERT_TRUE(WIFEXITED(session->status())) << session->status();
  EXPECT_EQ(WEXITSTATUS(session->status()), 0);
  ExpectModesAsFound(*session);
}

// Ctrl+S and Ctrl+Q are keys (flow control stays off): the bookmark is set
// and taken back to, and the program still ends normally.
TEST_F(TomeOnPty, FlowControlStaysOff) {
  Start();
  session->Type("\x13");  // Ctrl+S: on the first page, sets the bookmark
  session->Type("q");
  ASSERT_TRUE(session->WaitForEnd());
  ASSERT_TRUE(WIFEXITED(session->status()));
  EXPECT_EQ(WEXITSTATUS(session->status()), 0);
  ExpectModesAsFound(*session);
}

// Tome's viewer never shows the cursor with a style of its own, so it leaves
// the style alone; a program that does (screen_check's input field) resets it.
TEST_F(TomeOnPty, TheCursorStyleIsResetOnlyWhenItWasChanged) {
  Start();
  session->Type("q");
  ASSERT_TRUE(session->WaitForEnd());
  ExpectNormalScreen(*session);
  EXPECT_EQ(session->Output().find(kResetCursorStyle), std::string::npos);

  if (std::string(SCREEN_CHECK_BIN).empty()) GTEST_SKIP() << "screen_check is not built";
  PtySession check({SCREEN_CHECK_BIN});
  ASSERT_TRUE(check.WaitForOutput("Esc ends:"));
  ASSERT_TRUE(check.WaitForOutput(kUnderlineCursor));
  check.Type("\x1b");
  ASSERT_TRUE(check.WaitForEnd());
  ExpectNormalScreen(check);
  EXPECT_NE(After(check.Output(), kUnderlineCursor).find(kResetCursorStyle), std::string::npos);
}

}  // namespace
}  // namespace tome::e2e
