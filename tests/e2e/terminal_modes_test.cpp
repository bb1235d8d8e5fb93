// The terminal modes tome sets, seen in what it sends on a pty: the wheel's
// alternate-scroll mode on while the viewer has the screen and off wherever
// the terminal is given back (the end, a linked program), mouse tracking
// that a linked program left on switched off again, and the cursor hidden
// on a terminal type whose entry cannot hide it (vt100).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/pty_session.h"
#include "tests/support/program_files.h"

namespace tome::e2e {
namespace {

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";
const std::string kLinks = std::string(FIXTURE_DIR) + "/links";
constexpr char kWheelOn[] = "\x1b[?1007h";
constexpr char kWheelOff[] = "\x1b[?1007l";
constexpr char kTrackingOn[] = "\x1b[?1002h";
constexpr char kTrackingOff[] = "\x1b[?1002l";
constexpr char kHideCursor[] = "\x1b[?25l";

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void ExpectNormalEnd(PtySession& session) {
  ASSERT_TRUE(session.WaitForEnd());
  ASSERT_TRUE(WIFEXITED(session.status())) << session.status();
  EXPECT_EQ(WEXITSTATUS(session.status()), 0);
}

TEST(TerminalModesTest, TheWheelModeIsOnWhileTheViewerRunsAndOffAtTheEnd) {
  if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  PtySession session({kNav});
  ASSERT_TRUE(session.WaitForOutput("Line 001"));
  EXPECT_TRUE(Holds(session.Output(), kWheelOn));
  session.Type("q");
  ExpectNormalEnd(session);
  EXPECT_TRUE(Holds(After(session.Output(), kWheelOn), kWheelOff));
}

// A linked program gets the terminal without the wheel's mode; one that
// switches mouse tracking on finds it off again once the viewer is back,
// and the viewer's end leaves it off too.
TEST(TerminalModesTest, ALinkedProgramRunsWithoutTheWheelModeAndItsMouseTrackingEnds) {
  if (access(kLinks.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  ProgramFiles files;
  files.Script("rawmode", "printf '\\033[?1002hmouse on\\n'");
  PtyOptions options;
  options.environment = {{"PATH", files.root + ":/usr/bin:/bin"}, {"TMPDIR", files.SwapDir()}};
  PtySession session({kLinks}, options);
  ASSERT_TRUE(session.WaitForOutput("Line 01"));
  session.Type("x");
  ASSERT_TRUE(session.WaitForOutput("Select program to execute"));
  session.Type("\x1b[B\x1b[B\x1b[B\x1b[B\r");  // the fifth link: rawmode
  ASSERT_TRUE(session.WaitForOutput("Press any key to return"));
  const std::string beforeRun = session.Output().substr(0, session.Output().find("mouse on"));
  EXPECT_TRUE(Holds(After(beforeRun, kWheelOn), kWheelOff));
  session.Type("a");
  ASSERT_TRUE(session.WaitForOutput("Line 02"));
  const std::string back = After(session.Output(), kTrackingOn);
  EXPECT_TRUE(Holds(back, kTrackingOff));
  EXPECT_TRUE(Holds(back, kWheelOn));
  session.Type("q");
  ExpectNormalEnd(session);
  EXPECT_TRUE(Holds(After(session.Output(), kWheelOn), kWheelOff));
}

// vt100's entry has no civis; the cursor is hidden all the same while the
// text is shown, and shown again at the end.
TEST(TerminalModesTest, TheCursorIsHiddenOnAVt100) {
  if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  PtyOptions options;
  options.term = "vt100";
  PtySession session({kNav}, options);
  ASSERT_TRUE(session.WaitForOutput("Line 001"));
  EXPECT_TRUE(Holds(session.Output(), kHideCursor));
  session.Type("q");
  ExpectNormalEnd(session);
  EXPECT_TRUE(Holds(After(session.Output(), kHideCursor), "\x1b[?25h"));
}

}  // namespace
}  // namespace tome::e2e
