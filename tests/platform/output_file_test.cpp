/*
 * Checks buffered text output against real files in a temporary directory: what reaches the disk
 * and when, which failures are recorded, and what a close or delete leaves behind. The tests write
 * through OutputTextFile objects that report into a shared IoResult, whose Take returns the
 * recorded failure and clears it. Writes are dropped while a failure is pending, so a test takes
 * the result before writing on. The last test runs in a child process and answers through its exit
 * status.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return dir + "/" + name; }
  void Put(OutputTextFile& f, const std::string& text) {
    for (char c : text) f.WriteChar(static_cast<uint8_t>(c));
  }

  TempDir temp{"tome-out"};
  // Initialised from temp, so it must stay declared after it.
  const std::string dir = temp.path();
  IoResult io;
};

TEST_F(OutputFileTest, RewriteCreatesOrTruncatesAndAppendAddsAtTheEnd) {
  const std::string path = Path("out.txt");
  // The old text is 13 bytes and the new one 5, so a rewrite that did not truncate would leave a
  // tail.
  WriteTestFile(path, "old content\r\n");
  {
    OutputTextFile f(io);
    f.Rewrite(path);
    Put(f, "one");
    f.WriteLineEnd();
    f.Close();
  }
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(ReadTestFile(path), "one\r\n");
  OutputTextFile f(io);
  f.Append(path);
  Put(f, "two");
  f.Close();
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(ReadTestFile(path), "one\r\ntwo");
}

TEST_F(OutputFileTest, CharactersReachTheFileInBlocksOf1024) {
  const std::string path = Path("blocks.txt");
  OutputTextFile f(io);
  f.Rewrite(path);
  // One short of a block, so all of it stays in the buffer; the 1024th character writes the block,
  // and the 1025th waits for Close.
  Put(f, std::string(1023, 'a'));
  EXPECT_EQ(fs::file_size(path), 0u);
  f.WriteChar('b');
  EXPECT_EQ(fs::file_size(path), 1024u);
  f.WriteChar('c');
  f.Close();
  EXPECT_EQ(fs::file_size(path), 1025u);
  EXPECT_EQ(io.Take(), 0);
}

TEST_F(OutputFileTest, OpenFailuresAreReported) {
  fs::create_directory(Path("adir"));
  const struct {
    const char* what;
    std::string path;
    bool append;
  } cases[] = {
      {"missing directory", Path("none/out.txt"), false},
      {"a directory", Path("adir"), false},
      {"append to a missing file", Path("missing.txt"), true},
      {"empty name", "", false},
  };
  for (const auto& c : cases) {
    OutputTextFile f(io);
    if (c.append) {
      f.Append(c.path);
    } else {
      f.Rewrite(c.path);
    }
    // Taking the failure here also clears it for the next case, which shares io.
    EXPECT_NE(io.Take(), 0) << c.what;
    EXPECT_FALSE(f.IsOpen()) << c.what;
  }
  EXPECT_FALSE(fs::exists(Path("missing.txt")));
}

TEST_F(OutputFileTest, AFullDeviceFailsAtTheBlockOrAtClose) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  OutputTextFile f(io);
  f.Rewrite("/dev/full");
  ASSERT_EQ(io.Take(), 0);
  Put(f, std::string(1023, 'a'));
  EXPECT_EQ(io.Take(), 0);
  f.WriteChar('a');
  EXPECT_EQ(io.Take(), ENOSPC);
  // Only buffered, so its own failure shows up at Close.
  f.WriteChar('b');
  EXPECT_EQ(io.Take(), 0);  // the buffer is taken again
  f.Close();
  EXPECT_EQ(io.Take(), ENOSPC);
}

TEST_F(OutputFileTest, APendingResultStopsFurtherOperations) {
  const std::string path = Path("pending.txt");
  OutputTextFile f(io);
  f.Rewrite(path);
  io.Fail(EIO);
  io.Fail(ENOSPC);  // the first failure stays
  // Dropped rather than held back: after the Take, only "kept" reaches the file.
  Put(f, "lost");
  EXPECT_EQ(io.Take(), EIO);
  Put(f, "kept");
  f.Close();
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(ReadTestFile(path), "kept");
}

TEST_F(OutputFileTest, CloseAndDeleteRemovesOnlyTheFileItOpened) {
  const std::string path = Path("gone.txt");
  {
    OutputTextFile f(io);
    f.Rewrite(path);
    Put(f, "x");
    f.CloseAndDelete();
  }
  EXPECT_FALSE(fs::exists(path));

  // The name now stands for another file: that one stays.
  const std::string other = Path("other.txt");
  {
    OutputTextFile f(io);
    f.Rewrite(path);
    WriteTestFile(other, "someone else's");
    // f still has the first file open while its name now leads to this one, so deleting by name
    // alone would remove the wrong file.
    fs::rename(other, path);
    f.CloseAndDelete();
  }
  EXPECT_EQ(ReadTestFile(path), "someone else's");

  if (access("/dev/full", W_OK) == 0) {
    OutputTextFile f(io);
    f.Rewrite("/dev/full");
    f.CloseAndDelete();
    EXPECT_TRUE(fs::exists("/dev/full"));
  }
  EXPECT_EQ(io.Take(), 0);
}

TEST_F(OutputFileTest, OnlyARegularFileCountsAsExisting) {
  WriteTestFile(Path("here.txt"), "x");
  WriteTestFile(Path("unreadable.txt"), "x");
  // Write-only: existence must not depend on being able to open the file for reading.
  chmod(Path("unreadable.txt").c_str(), 0200);
  fs::create_directory(Path("adir"));
  EXPECT_TRUE(RegularFileExists(Path("here.txt")));
  EXPECT_TRUE(RegularFileExists(Path("unreadable.txt")));
  EXPECT_FALSE(RegularFileExists(Path("adir")));
  EXPECT_FALSE(RegularFileExists("/dev/null"));
  EXPECT_FALSE(RegularFileExists(Path("missing.txt")));
  EXPECT_FALSE(RegularFileExists(""));
}

// Overwrite writes beside the file and renames over it; a file the reader
// may not write (mode 0444) must still refuse, as truncating it would, and
// keep its text. Run in a child as an ordinary user, since root may write
// anything.
TEST_F(OutputFileTest, AFileTheReaderMayNotWriteIsNotReplaced) {
  // The child may switch to another user, who must still be able to create files here.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  const std::string path = Path("locked.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    WriteTestFile(path, "old\r\n");
    chmod(path.c_str(), 0444);
    IoResult result;
    OutputTextFile f(result);
    f.Rewrite(path);
    for (char c : std::string("new")) f.WriteChar(static_cast<uint8_t>(c));
    f.Close();
    const bool refused = result.Take() != 0;
    // Changed text (1) outranks a missing report (2). _exit keeps the child from running on into
    // the parent's remaining tests and cleanup.
    _exit(ReadTestFile(path) != "old\r\n" ? 1 : refused ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_NE(WEXITSTATUS(status), 1) << "the write-protected file was replaced";
  EXPECT_NE(WEXITSTATUS(status), 2) << "the refusal was not reported";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tome
