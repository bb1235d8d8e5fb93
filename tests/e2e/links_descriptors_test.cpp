// What a linked program inherits from the real viewer: the terminal as its
// standard input, output and error, the viewer's environment, and no other
// open file of the viewer's (swap file, printer, signal pipe).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/program_files.h"

namespace tome::e2e {
namespace {

const std::string kLinks = std::string(FIXTURE_DIR) + "/links";

TEST(LinkedProgramTest, GetsTheTerminalTheEnvironmentAndNoOtherOpenFile) {
  if (access(kLinks.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  ProgramFiles files;
  // The first link of the fixture runs "hello"; this one notes its
  // variable and then, as ls, what it has open ("N -> what", one a line;
  // ls adds the directory it reads).
  files.Script("hello",
               "echo \"$TOME_LINK_MARK\" > mark\n"
               "exec ls -l /proc/self/fd > fds");
  files.Write("printer.out", "");
  SessionOptions options;
  options.workingDirectory = files.root;
  const char* path = std::getenv("PATH");
  options.environment = {{"TMPDIR", files.SwapDir()},
                         {"PATH", files.root + ":" + (path ? path : "/usr/bin:/bin")},
                         {"TOME_PRINTER", files.root + "/printer.out"},
                         {"TOME_LINK_MARK", "seen"}};
  TmuxSession session({kLinks}, options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForText("<Q>uit"));
  session.SendKeys({"x"});
  ASSERT_TRUE(session.WaitForText("Select program to execute"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Press any key to return to text viewer"));

  std::string tty = session.Tmux({"display-message", "-p", "#{pane_tty}"});
  tty.erase(tty.find_last_not_of('\n') + 1);
  const std::string fds = files.Read("fds");
  std::istringstream lines(fds);
  std::vector<std::string> open;
  for (std::string line; std::getline(lines, line);) {
    size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;  // "total 0"
    size_t number = line.rfind(' ', arrow - 1) + 1;
    std::string target = line.substr(arrow + 4);
    if (target.starts_with("/proc/") && target.ends_with("/fd")) continue;  // ls's own
    open.push_back(line.substr(number, arrow - number) + " " + target);
  }
  EXPECT_EQ(open, (std::vector<std::string>{"0 " + tty, "1 " + files.root + "/fds", "2 " + tty}))
      << fds;
  EXPECT_EQ(files.Read("mark"), "seen\n");
  session.SendKeys({"q"});
}

}  // namespace
}  // namespace tome::e2e
