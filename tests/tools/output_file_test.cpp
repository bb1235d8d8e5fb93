// Where and how the compiler's output is written: regular files replaced
// atomically with their permissions, links followed, FIFOs and devices
// written through, kept files refused, nothing left behind on an error or a
// signal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/replacement_file.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// The fields are filled by position, so their order here must follow the order in OutputRequest.
OutputRequest Request(const std::string& path, const std::string& text, bool executable = false) {
  return OutputRequest{path, {std::vector<uint8_t>(text.begin(), text.end())}, executable, {}};
}

// Gives the permission bits together with setuid, setgid and sticky. stat follows links, so a link
// reports its target's mode; a missing file gives 0, which fails the comparisons below.
unsigned Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(OutputFileTest, ARegularFileIsReplacedWithItsPermissions) {
  ScratchDir dir;
  const std::string path = dir.Write("book", "old");
  // Set with chmod because the umask does not affect it; 0640 also differs from the 0644 a new
  // file would get under umask 022.
  chmod(path.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(WriteOutputFile(Request(path, "new"), error)) << error;
  EXPECT_EQ(ReadTestFile(path), "new");
  EXPECT_EQ(Mode(path), 0640u);
  // The file still has 0640 from the first write. Each read bit brings its execute bit: 0440
  // shifted right by two is 0110, giving 0750.
  ASSERT_TRUE(WriteOutputFile(Request(path, "program", true), error)) << error;
  EXPECT_EQ(Mode(path), 0750u);  // a program may be run wherever it may be read
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"book"});
}

TEST(OutputFileTest, ALinkStaysALinkAndItsTargetIsReplaced) {
  ScratchDir dir;
  const std::string target = dir.Write("real.img", "old");
  chmod(target.c_str(), 0600);
  fs::create_symlink(target, dir.Path("link.img"));
  std::string error;
  ASSERT_TRUE(WriteOutputFile(Request(dir.Path("link.img"), "new"), error)) << error;
  // is_symlink looks at the link itself, so renaming a new file over the link instead of its
  // target would fail here.
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.img")));
  EXPECT_EQ(ReadTestFile(target), "new");
  EXPECT_EQ(Mode(target), 0600u);
}

TEST(OutputFileTest, ANewFileTakesTheUmask) {
  ScratchDir dir;
  // The umask belongs to the whole process, so it is fixed for known results and put back
  // afterwards. The writes use EXPECT, since an ASSERT would return before the restore. 0666 less
  // 022 is 0644, and 0777 less 022 is 0755.
  const mode_t old = umask(022);
  std::string error;
  EXPECT_TRUE(WriteOutputFile(Request(dir.Path("image"), "x"), error)) << error;
  EXPECT_TRUE(WriteOutputFile(Request(dir.Path("program"), "x", true), error)) << error;
  umask(old);
  EXPECT_EQ(Mode(dir.Path("image")), 0644u);
  EXPECT_EQ(Mode(dir.Path("program")), 0755u);
}

TEST(OutputFileTest, AFifoIsWrittenThroughAndStaysAFifo) {
  ScratchDir dir;
  const std::string fifo = dir.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO to write normally blocks until a reader opens it, so the reader needs its own
  // thread, started before the write.
  std::thread reader([&] { received = ReadTestFile(fifo); });
  std::string error;
  // EXPECT, not ASSERT: returning early would destroy a thread not yet joined, which ends the
  // whole test program.
  EXPECT_TRUE(WriteOutputFile(Request(fifo, "through the pipe"), error)) << error;
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(OutputFileTest, ADeviceIsWrittenThroughNotReplaced) {
  std::string error;
  ASSERT_TRUE(WriteOutputFile(Request("/dev/null", "nothing"), error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputFileTest, RefusalsLeaveEverythingAsItWas) {
  ScratchDir dir;
  const std::string source = dir.Write("book.tome", "source");
  fs::create_symlink(source, dir.Path("alias"));
  fs::create_symlink(dir.Path("nowhere"), dir.Path("dangling"));
  fs::create_directory(dir.Path("folder"));
  struct Case {
    std::string path, message;
  };
  // The alias has a different path from the kept file, so comparing names alone would miss it; the
  // refusal has to see through the link.
  for (const Case& c : {Case{source, "would overwrite"}, Case{dir.Path("alias"), "would overwrite"},
                        Case{dir.Path("folder"), "is a directory"},
                        Case{dir.Path("dangling"), "link to a file that does not exist"},
                        Case{"", "needs a name"}}) {
    SCOPED_TRACE(c.path);
    OutputRequest request = Request(c.path, "new");
    request.keep = {source};
    std::string error;
    EXPECT_FALSE(WriteOutputFile(request, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_EQ(ReadTestFile(source), "source");
  // The four are book.tome, alias, dangling and folder: no temporary file, and no "nowhere"
  // created through the dangling link.
  EXPECT_EQ(dir.Files().size(), 4u);
}

class SignalTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalTest, ASignalWhileWritingRemovesTheNewFile) {
  ScratchDir dir;
  const std::string target = dir.Write("book", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would leave a core file
    ReplacementFile file;
    std::string error;
    // Checks that the new file exists before the signal; otherwise the test would pass with
    // nothing to remove. _exit runs no destructors, so exits 3 and 4 do not clean up through
    // ReplacementFile.
    if (!file.Create(target, 0644, error) || !fs::exists(file.Name())) _exit(3);
    kill(getpid(), GetParam());
    _exit(4);  // not reached: the signal ends the program
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must die of the signal itself, so a handler that cleans up and then exits normally
  // fails here.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"book"});
  EXPECT_EQ(ReadTestFile(target), "old");
}

// Every signal that ends the program, not only those a terminal sends.
INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1,
                                           SIGUSR2, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Past a file-size limit: an ordinary write error that names the output the
// author gave, with the old file as it was and no temporary file left.
TEST(OutputFileTest, AFileSizeLimitIsAWriteErrorThatNamesTheOutput) {
  ScratchDir dir;
  const std::string target = dir.Write("old.img", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{4096, 4096};
    // Set in the child only, since an unprivileged process cannot raise a hard limit again. The
    // 100000 bytes pass 4096, which by default also raises SIGXFSZ and ends the process; the
    // parent's WIFEXITED check catches that.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = WriteOutputFile(Request(target, std::string(100000, 'x')), error);
    // The whole message is compared, so naming a temporary file instead of the target would give
    // exit status 4.
    const bool named = error == "cannot write " + target + ": File too large; it was left unchanged";
    _exit(written ? 3 : named ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"old.img"});
  EXPECT_EQ(ReadTestFile(target), "old");
}

}  // namespace
}  // namespace tome
