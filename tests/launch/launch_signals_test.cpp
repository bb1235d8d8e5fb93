// Signals around a launch, with real processes: the swap file is gone
// whichever ending signal stops the viewer (and only the swap file itself
// is deleted), and the program gets the signal dispositions and mask this
// process had when it started.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "launch/launcher.h"
#include "platform/process.h"
#include "tests/support/fake_platform.h"
#include "tests/support/program_files.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// The ignored and blocked signals of a process, from /proc/<pid>/status,
// as "SigBlk: ... SigIgn: ..." in hexadecimal. Signals 32 and 33, which the
// C library keeps for itself, count too: a program started from a shell has
// them at their defaults. `ownAtDefault` reads those two as not ignored,
// which is what a started program must get whatever this one found (make,
// for one, starts its commands with them ignored).
std::string IgnoredAndBlocked(const std::string& statusFile, bool ownAtDefault = false) {
  std::ifstream in(statusFile);
  std::string line, found;
  while (std::getline(in, line)) {
    if (!line.starts_with("SigIgn:") && !line.starts_with("SigBlk:")) continue;
    uint64_t set = std::stoull(line.substr(7), nullptr, 16);
    if (ownAtDefault && line.starts_with("SigIgn:")) set &= ~((1ULL << 31) | (1ULL << 32));
    char text[40];
    std::snprintf(text, sizeof text, "%s %016llx ", line.substr(0, 7).c_str(),
                  static_cast<unsigned long long>(set));
    found += text;
  }
  return found;
}

// Read before main runs, as the launcher reads what it hands on.
const std::string kAtStart = IgnoredAndBlocked("/proc/self/status", true);

// A swap run that meets SIGTERM before it saves the image, while the
// viewer's own signal handling is put aside.
uint16_t TerminatedBeforeTheSave(SwapState& s, Platform& platform, const std::string& path,
                                 const std::string& parameters) {
  raise(SIGTERM);
  return SwapExec(s, platform, path, parameters);
}

// A platform that meets SIGTERM while it lends the terminal or takes it
// back, when its own signal handling is away.
struct TerminatedOnTheWay : FakePlatform {
  explicit TerminatedOnTheWay(bool onRelease) : onRelease(onRelease) {}
  void ReleaseTerminal() override {
    if (onRelease) raise(SIGTERM);
  }
  void ReclaimTerminal() override {
    if (!onRelease) raise(SIGTERM);
  }
  bool onRelease;
};

class LaunchSignalsTest : public ::testing::Test {
 protected:
  void Launch(const std::string& script) {
    files.Script("program", script);
    launch.swapArea = image;
    LaunchProgram(launch, platform, files.root + "/program", "", false);
  }
  std::string SwapFile() const { return files.SwapDir() + "/btswap1.$$$"; }

  ProgramFiles files;
  FakePlatform platform;
  LaunchState launch;
  std::vector<uint8_t> image = std::vector<uint8_t>(50000, 0x33);
  EnvironmentOverride tmpdir{"TMPDIR", files.SwapDir()};
};

TEST_F(LaunchSignalsTest, AnEndingSignalDuringARunTakesTheSwapFileAlong) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this fixture's files
  struct Case {
    const char* signalName;
    int number;
  } cases[] = {{"TERM", SIGTERM}, {"HUP", SIGHUP}, {"PWR", SIGPWR}, {"IO", SIGIO}};
  for (const Case& c : cases) {
    // The program signals the viewer (its parent) and waits to be left alone.
    EXPECT_EXIT(Launch(std::string("kill -") + c.signalName + " $PPID"),
                ::testing::KilledBySignal(c.number), "")
        << c.signalName;
    EXPECT_TRUE(fs::is_empty(files.SwapDir())) << c.signalName;
  }
  launch.swapExecHook = TerminatedBeforeTheSave;
  EXPECT_EXIT(Launch("exit 0"), ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(fs::is_empty(files.SwapDir()));
}

TEST_F(LaunchSignalsTest, NoSwapFileWhileTheTerminalIsLentOrTakenBack) {
  GTEST_FLAG_SET(death_test_style, "fast");
  files.Script("program", "exit 0");
  launch.swapArea = image;
  for (bool onRelease : {true, false}) {
    TerminatedOnTheWay onTheWay(onRelease);
    EXPECT_EXIT(LaunchProgram(launch, onTheWay, files.root + "/program", "", false),
                ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(fs::is_empty(files.SwapDir())) << (onRelease ? "release" : "reclaim");
  }
}

TEST_F(LaunchSignalsTest, ASwapFileReplacedUnderItsNameIsLeftAlone) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string replace = "echo theirs > \"$TMPDIR/new\"; mv \"$TMPDIR/new\" \"$TMPDIR/btswap1.\\$\\$\\$\"";
  // Ended by a signal: the exit path deletes by name only what it made.
  EXPECT_EXIT(Launch(replace + "; kill -TERM $PPID"),
              ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(files.Read("swap/btswap1.$$$"), "theirs\n");
  fs::remove(SwapFile());
  // A normal return: the release closes its own file and leaves the name.
  Launch(replace);
  EXPECT_EQ(launch.launchResult, 0);
  EXPECT_FALSE(launch.swap.swapFileInUse);
  EXPECT_EQ(files.Read("swap/btswap1.$$$"), "theirs\n");
}

TEST_F(LaunchSignalsTest, TheProgramGetsTheSignalsFoundAtStart) {
  // What the viewer changes while it runs: handlers, an ignored signal and
  // a blocked one.
  struct sigaction handler {}, ignore {}, oldInterrupt {}, oldUser1 {};
  handler.sa_handler = [](int) {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &handler, &oldInterrupt);
  sigaction(SIGUSR1, &ignore, &oldUser1);
  sigset_t user2, oldMask;
  sigemptyset(&user2);
  sigaddset(&user2, SIGUSR2);
  sigprocmask(SIG_BLOCK, &user2, &oldMask);

  for (bool noSwap : {false, true}) {
    files.Script("program", "exec cat /proc/self/status > \"" + files.root + "/status\"");
    launch.swapArea = image;
    LaunchProgram(launch, platform, files.root + "/program", "", noSwap);
    EXPECT_EQ(IgnoredAndBlocked(files.root + "/status"), kAtStart) << "noSwap " << noSwap;
  }

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGUSR1, &oldUser1, nullptr);
  sigaction(SIGINT, &oldInterrupt, nullptr);
}

// Ended by a signal during a run, the viewer passes the signal on to the
// program, so that it is not left running on the terminal.
TEST_F(LaunchSignalsTest, ASignalThatEndsTheViewerDuringARunEndsTheProgram) {
  const std::string pidFile = files.root + "/pid";
  for (int signal : {SIGTERM, SIGHUP, SIGUSR1}) {
    // One ignored where the tests run (nohup) is ignored by the program too.
    struct sigaction found {};
    sigaction(signal, nullptr, &found);
    if (found.sa_handler == SIG_IGN) continue;
    EXPECT_EQ(EndingSignalOf([&] {
                Launch("echo $$ > '" + pidFile + "'; kill -" + sigabbrev_np(signal) +
                       " $PPID; exec sleep 30");
              }),
              signal);
    const std::string pid = files.Read("pid");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(ProcessEnds(std::stoi(pid), 1500)) << sigabbrev_np(signal);
    kill(std::stoi(pid), SIGKILL);  // where it was left running
  }
}

}  // namespace
}  // namespace tome
