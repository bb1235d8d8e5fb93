// The launch layer with real files and processes: the program search, the
// swap file's name, the swap file around a run, and the launch results.
#include "launch/launcher.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <utime.h>

#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/process.h"
#include "tests/support/fake_platform.h"
#include "tests/support/program_files.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

class LauncherTest : public ::testing::Test {
 protected:
  // Sets a file's time of last change to noon of a day.
  static void SetDate(const std::string& path, Date date) {
    tm local{};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    utimbuf times{mktime(&local), mktime(&local)};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  }
  std::string SwapFile(char digit) {
    return files.SwapDir() + "/btswap" + std::string(1, digit) + ".$$$";
  }

  ProgramFiles files;
  FakePlatform platform;  // today is 2026-12-22
  LaunchState launch;
  std::vector<uint8_t> image = std::vector<uint8_t>(70000, 0x5A);
  EnvironmentOverride tmpdir{"TMPDIR", files.SwapDir()};
};

// --- Program search -------------------------------------------------------

TEST_F(LauncherTest, SearchOrderAlongAFixturePath) {
  files.Script("one/edit.com", "exit 0");
  files.Script("two/edit.com", "exit 0");
  files.Script("two/edit.exe", "exit 0");
  files.Script("two/notes", "exit 0");
  files.Script("three/viewer", "exit 0");
  files.Script("three/date", "exit 0");
  files.Script("one/tool", "exit 0");
  files.Script("book/Tool", "exit 0");
  files.Script("book/own", "exit 0");
  // Planted in the reader's current directory, which PATH names too.
  for (const char* planted : {"work/date", "work/DATE", "work/local", "work/Ls"})
    files.Script(planted, "exit 0");
  files.Script("work/three/ls", "exit 0");
  const std::string book = files.root + "/book";
  EnvironmentOverride path("PATH", files.root + "/one:" + files.root + "/two:" + files.root +
                                       "/three::.:three");
  DirectoryOverride cwd(files.root + "/work");

  struct Case {
    std::string name, found;
  } cases[] = {
      {"edit", files.root + "/one/edit.com"},  // the first directory with a .com
      {"notes", files.root + "/two/notes"},    // the name alone before .com/.exe
      {"notes.txt", ""},                       // a name with "." is never extended
      {"date", files.root + "/three/date"},    // the current directory's date never runs
      {"DATE", ""},                            // nor does a PATH entry matched without case
      {"local", ""},                           // the current directory is not searched
      {"ls", ""},                              // nor a PATH entry relative to it
      {"./local", "./local"},                  // unless the name says so
      {"own", book + "/own"},                  // the book's own directory first
      {"TOOL", book + "/Tool"},                // there, whatever its case
      {"tool", files.root + "/one/tool"},      // but an exact name wins
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindProgram(c.name, book), c.found) << c.name;

  fs::remove(files.root + "/one/edit.com");
  fs::remove(files.root + "/two/edit.com");
  EXPECT_EQ(FindProgram("edit", book), files.root + "/two/edit.exe");  // .exe without a .com
  EXPECT_EQ(FindProgram(files.root + "/three/viewer", book), files.root + "/three/viewer");
  // A path in capitals finds its directories too.
  std::string upper = files.root + "/three/viewer";
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(FindProgram(upper, book), files.root + "/three/viewer");
  EXPECT_EQ(FindProgram("../THREE/VIEWER", book), files.root + "/three/viewer");
  EXPECT_EQ(FindProgram("../FOUR/VIEWER", book), "");
}

// --- Swap file name -------------------------------------------------------

TEST(StaleSwapFileTest, DayAndMonthRule) {
  struct Case {
    Date today, stamp;
    bool stale;
  } cases[] = {
      {{2026, 12, 22}, {2026, 12, 22}, false},  // today
      {{2026, 12, 22}, {2026, 12, 21}, false},  // yesterday
      {{2026, 12, 22}, {2026, 12, 20}, true},   // two days back
      {{2026, 12, 1}, {2026, 11, 30}, false},   // the first: the day test never holds
      {{2026, 12, 22}, {2026, 11, 25}, false},  // last month, a later day: neither holds
      {{2026, 12, 22}, {2026, 11, 5}, true},    // the day test alone
      {{2026, 12, 22}, {2026, 10, 25}, true},   // a month before last
      {{2026, 1, 15}, {2025, 12, 20}, false},   // January: the month test never holds
      {{2026, 1, 15}, {2025, 12, 10}, true},
      {{2026, 12, 22}, {2025, 12, 22}, false},  // the year is not compared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStaleSwapFile(c.today, c.stamp), c.stale)
        << c.stamp.year << "-" << c.stamp.month << "-" << c.stamp.day;
  }
}

TEST_F(LauncherTest, SwapNameFreshTodaysAndStale) {
  const std::string dir = files.SwapDir();
  EXPECT_EQ(ChooseSwapPath(launch, platform, dir), SwapFile('1'));  // fresh

  files.Write("swap/btswap1.$$$", "x");
  SetDate(SwapFile('1'), {2026, 12, 22});  // today's: in use
  EXPECT_EQ(ChooseSwapPath(launch, platform, dir), SwapFile('2'));
  fs::remove(SwapFile('1'));
  EXPECT_EQ(ChooseSwapPath(launch, platform, dir), SwapFile('2'));  // later ones start from 2

  files.Write("swap/btswap2.$$$", "x");
  SetDate(SwapFile('2'), {2026, 12, 19});  // stale: deleted and the name used again
  EXPECT_EQ(ChooseSwapPath(launch, platform, dir), SwapFile('2'));
  EXPECT_FALSE(fs::exists(SwapFile('2')));

  // Another user's stale file is left alone and counts as in use.
  if (geteuid() == 0) {
    files.Write("swap/btswap2.$$$", "x");
    ASSERT_EQ(chown(SwapFile('2').c_str(), 65534, 65534), 0);
    SetDate(SwapFile('2'), {2026, 12, 1});
    EXPECT_EQ(ChooseSwapPath(launch, platform, dir), SwapFile('3'));
    EXPECT_TRUE(fs::exists(SwapFile('2')));
  }
}

TEST_F(LauncherTest, SwapNameSearchEndsWhenNothingCanBeDeleted) {
  // Stale names that are no files of the user's own are never deleted.
  for (char digit = '1'; digit <= '9'; ++digit) {
    fs::create_directory(SwapFile(digit));
    SetDate(SwapFile(digit), {2026, 11, 1});
  }
  EXPECT_EQ(ChooseSwapPath(launch, platform, files.SwapDir()), SwapFile('9'));
  EXPECT_TRUE(fs::exists(SwapFile('1')));
  // ... and the launch still runs the program, without a swap file.
  files.Script("ok", "exit 0");
  LaunchProgram(launch, platform, files.root + "/ok", "", false);
  EXPECT_EQ(launch.launchResult, 0);
}

// --- Runs -----------------------------------------------------------------

TEST_F(LauncherTest, SwapFileDuringAndAfterARun) {
  launch.swapArea = image;
  files.Script("look", "stat -c '%a %s %n' \"$TMPDIR\"/* > \"$1\"; echo \"$2|$3\" >> \"$1\"");
  LaunchProgram(launch, platform, files.root + "/look", files.root + "/seen  a   b", false);
  EXPECT_EQ(launch.launchResult, 0);
  std::string seen = files.Read("seen");
  // The owner's alone, the image's size, the first name.
  EXPECT_NE(seen.find("600 70000 " + SwapFile('1')), std::string::npos) << seen;
  EXPECT_NE(seen.find("a|b"), std::string::npos) << seen;  // split at blanks
  EXPECT_TRUE(fs::is_empty(files.SwapDir()));              // gone after the run
  EXPECT_FALSE(launch.swap.swapFileInUse);
  EXPECT_EQ(platform.terminalEvents, (std::vector<std::string>{"release", "reclaim"}));

  launch.swapArea = image;
  LaunchProgram(launch, platform, files.root + "/look", files.root + "/seen", true);  // -S
  EXPECT_EQ(files.Read("seen").find("btswap"), std::string::npos);
}

TEST_F(LauncherTest, LaunchResults) {
  files.Script("three", "exit 3");
  files.Script("killed", "kill -KILL $$");
  files.Write("text", "#!/bin/sh\nexit 0\n", false);
  files.Write("noformat",
              "\x7f"
              "ELF garbage",
              true);
  struct Case {
    std::string name;
    uint16_t result;
  } cases[] = {
      {files.root + "/three", 0},   // ran, whatever its exit code
      {files.root + "/killed", 0},  // ended by a signal: still ran
      {files.root + "/missing", kLaunchNotFound},
      {files.root + "/text", kDosAccessDenied},  // no run permission
      {files.root + "/noformat", kDosBadFormat},
      {files.root, kDosAccessDenied},  // a directory
  };
  for (const Case& c : cases) {
    launch.swapArea = image;
    LaunchProgram(launch, platform, c.name, "", false);
    EXPECT_EQ(launch.launchResult, c.result) << c.name;
    EXPECT_TRUE(fs::is_empty(files.SwapDir())) << c.name;
  }
}

TEST_F(LauncherTest, ASwapFileThatCannotBeReadBackEndsTheProgram) {
  launch.swapArea = image;
  files.Script("spoil", ": > \"$TMPDIR/btswap1.\\$\\$\\$\"");
  try {
    LaunchProgram(launch, platform, files.root + "/spoil", "", false);
    FAIL() << "the viewer went on with an image it could not read back";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, kExitSwapFile);
  }
  SwapRelease(launch.swap);
  EXPECT_TRUE(fs::is_empty(files.SwapDir()));
}

TEST(SplitParametersTest, BlanksSeparate) {
  EXPECT_EQ(SplitParameters("NOTES.TXT /R"), (std::vector<std::string>{"NOTES.TXT", "/R"}));
  EXPECT_EQ(SplitParameters("  a   b  "), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitParameters("'x y' $HOME;*"), (std::vector<std::string>{"'x", "y'", "$HOME;*"}));
  EXPECT_TRUE(SplitParameters("").empty());
  EXPECT_TRUE(SplitParameters("   ").empty());
}

}  // namespace
}  // namespace tome
