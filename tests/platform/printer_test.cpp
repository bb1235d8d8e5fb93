#include "platform/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/terminal_signals.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_dir.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

TEST(PrinterSetting, NamesADeviceAFileOrACommand) {
  struct Case {
    const char* value;
    bool isCommand;
    std::string target;
    bool create;
  };
  const Case cases[] = {
      {nullptr, false, "/dev/lp0", false},
      {"", false, "/dev/lp0", false},
      {"/tmp/print.out", false, "/tmp/print.out", true},
      {"relative name", false, "relative name", true},
      {"|lp -o raw", true, "lp -o raw", true},
      {"|", true, "", true},
  };
  for (const Case& c : cases) {
    PrinterDestination d = ParsePrinterSetting(c.value);
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(d.isCommand, c.isCommand);
    EXPECT_EQ(d.target, c.target);
    EXPECT_EQ(d.create, c.create);
  }
}

// Port status registers as Linux reads them: bit 7 high when not busy, bit 3
// high when there is no error.
TEST(PrinterStatus, ReadyOnlyWhenNotBusySelectedWithoutErrorWithPaper) {
  struct Case {
    int port;
    bool ready;
  };
  const Case cases[] = {
      {0x98, true},   // not busy, selected, no error, paper
      {0xDF, true},   // acknowledge and the low bits do not count
      {0x18, false},  // busy
      {0xB8, false},  // paper out
      {0x88, false},  // not selected (off line)
      {0x90, false},  // error
      {0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(StatusSaysReady(BiosPrinterStatus(c.port)), c.ready);
  }
  EXPECT_EQ(BiosPrinterStatus(0x98), 0x90);
}

class PrinterTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return temp.Path(name); }
  static PrinterDestination Command(const std::string& command) {
    return ParsePrinterSetting(("|" + command).c_str());
  }
  // Every byte value, several times over: more than a pipe holds.
  static std::string AllBytes(int times) {
    std::string bytes;
    for (int t = 0; t < times; ++t)
      for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
  }

  TempDir temp{"tome-printer"};
  const std::string dir = temp.path();
};

TEST_F(PrinterTest, AFileIsCreatedAsTheUmaskSaysAndAppendedTo) {
  const std::string file = Path("out.prn");
  const mode_t old = umask(027);
  {
    Printer printer(ParsePrinterSetting(file.c_str()));
    umask(old);
    EXPECT_TRUE(printer.Ready());
    printer.StartJob(nullptr);
    EXPECT_EQ(printer.Send("first\r\n"), 0);
    EXPECT_EQ(printer.EndJob(), 0);
  }
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  Printer again(ParsePrinterSetting(file.c_str()));
  const std::string bytes = AllBytes(40);
  again.StartJob(nullptr);
  for (char c : bytes) again.Send(std::string_view(&c, 1));
  again.EndJob();
  EXPECT_EQ(ReadTestFile(file), "first\r\n" + bytes);
}

TEST_F(PrinterTest, ADestinationThatCannotBeOpenedIsNotReady) {
  Printer missingDirectory(ParsePrinterSetting(Path("no/such/dir/out").c_str()));
  EXPECT_FALSE(missingDirectory.Ready());
  missingDirectory.StartJob(nullptr);
  EXPECT_NE(missingDirectory.Send(AllBytes(20)), 0);
  missingDirectory.EndJob();

  Printer aDirectory(ParsePrinterSetting(dir.c_str()));
  EXPECT_FALSE(aDirectory.Ready());

  // The default device is never created where it is missing.
  EXPECT_FALSE(ParsePrinterSetting(nullptr).create);

  EXPECT_FALSE(Printer(Command("")).Ready());
}

TEST_F(PrinterTest, ADeviceWithoutPortStatusIsReadyAsAFileIs) {
  Printer null(ParsePrinterSetting("/dev/null"));
  EXPECT_TRUE(null.Ready());
}

TEST_F(PrinterTest, AFullDeviceGivesWriteErrorsAndTheJobGoesOn) {
  Printer full(ParsePrinterSetting("/dev/full"));
  ASSERT_TRUE(full.Ready());
  full.StartJob(nullptr);
  EXPECT_EQ(full.Send("small"), 0);  // not written yet
  EXPECT_EQ(full.Send(AllBytes(20)), ENOSPC);
  EXPECT_EQ(full.Send(AllBytes(20)), ENOSPC);  // tried again, not given up
  EXPECT_EQ(full.EndJob(), 0);
}

TEST_F(PrinterTest, EachJobIsPipedToItsOwnRunOfTheCommand) {
  const std::string file = Path("piped");
  Printer printer(Command("cat >> '" + file + "'"));
  ASSERT_TRUE(printer.Ready());
  const std::string bytes = AllBytes(600);  // 150 KiB: more than the pipe holds
  for (int job = 0; job < 2; ++job) {
    printer.StartJob(nullptr);
    for (size_t i = 0; i < bytes.size(); i += 100) EXPECT_EQ(printer.Send(bytes.substr(i, 100)), 0);
    EXPECT_EQ(printer.EndJob(), 0);
    // EndJob has waited for the command, so its output is complete.
    EXPECT_EQ(ReadTestFile(file).size(), bytes.size() * (job + 1));
  }
  EXPECT_EQ(ReadTestFile(file), bytes + bytes);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a command was left unreaped";
}

// A command that ends before it has read the job: the rest of the job is
// write errors, not a SIGPIPE that would end this test program.
TEST_F(PrinterTest, ACommandThatExitsEarlyGivesWriteErrors) {
  signal(SIGPIPE, SIG_DFL);
  Printer printer(Command("exit 3"));
  printer.StartJob(nullptr);
  int errors = 0;
  for (int i = 0; i < 50; ++i) errors += printer.Send(AllBytes(20)) != 0;
  printer.EndJob();
  EXPECT_GT(errors, 0);
  EXPECT_FALSE(printer.Abandoned());
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);

  Printer missing(Command("no-such-command-for-tome-tests"));
  missing.StartJob(nullptr);
  for (int i = 0; i < 50; ++i) missing.Send(AllBytes(20));
  missing.EndJob();
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// A command that stops reading: the printer waits, asks the stop check,
// and on a stop ends the command and drops the rest of the job once it has
// not taken it for a few seconds.
TEST_F(PrinterTest, ACancelEndsAJobStalledByACommandThatStoppedReading) {
  const std::string pidFile = Path("pid");
  Printer printer(Command("echo $$ > '" + pidFile + "'; exec sleep 60"));
  int asked = 0;
  printer.StartJob([&] { return ++asked >= 3; });
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100 && !printer.StopRequested(); ++i) printer.Send(AllBytes(40));
  EXPECT_TRUE(printer.StopRequested());
  EXPECT_EQ(asked, 3);
  printer.Send("the rest of the line");
  printer.EndJob();
  EXPECT_TRUE(printer.Abandoned());
  EXPECT_NE(printer.Send("more"), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  const std::string pid = ReadTestFile(pidFile);
  ASSERT_FALSE(pid.empty());
  EXPECT_FALSE(fs::exists("/proc/" + pid.substr(0, pid.find('\n'))));
}

// The end of a job waits for the command; the cancel check ends that wait too.
TEST_F(PrinterTest, ACancelEndsTheWaitForACommandThatDoesNotEnd) {
  Printer printer(Command("exec sleep 60 < /dev/null"));
  int asked = 0;
  printer.StartJob([&] { return ++asked >= 2; });
  printer.Send("a short job");
  const auto start = std::chrono::steady_clock::now();
  printer.EndJob();
  EXPECT_TRUE(printer.Abandoned());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

// Ended by a signal during a job, the viewer ends the command's process
// group as a cancel does, so that no half job is delivered as a whole one.
TEST_F(PrinterTest, ASignalThatEndsTheViewerDuringAJobEndsTheCommandsGroup) {
  const std::string pids = Path("pids");
  const int ending = EndingSignalOf([&] {
        struct sigaction ending {};
        ending.sa_handler = EndAsSignal;
        sigaction(SIGTERM, &ending, nullptr);
        Printer printer(Command("sleep 60 & echo $$ $! > '" + pids + ".new'; mv '" + pids +
                                ".new' '" + pids + "'; exec cat > /dev/null"));
        printer.StartJob(nullptr);
        printer.Send(AllBytes(40));
        while (!fs::exists(pids)) usleep(10000);
        raise(SIGTERM);
  });
  EXPECT_EQ(ending, SIGTERM);
  std::istringstream text(ReadTestFile(pids));
  int command = 0, sleeper = 0;
  ASSERT_TRUE(text >> command >> sleeper);
  EXPECT_TRUE(ProcessEnds(command, 1500));
  EXPECT_TRUE(ProcessEnds(sleeper, 1500));
  kill(command, SIGKILL);  // where they were left running
  kill(sleeper, SIGKILL);
}

// Under /dev only an existing device is a destination: a missing port or
// a file there is not ready, and nothing is created.
TEST_F(PrinterTest, UnderDevOnlyAnExistingDeviceIsReady) {
  const std::string missing = "/dev/tome-test-port-" + std::to_string(getpid());
  const std::string file = "/dev/shm/tome-test-printer-" + std::to_string(getpid());
  WriteTestFile(file, "");
  EXPECT_FALSE(Printer(ParsePrinterSetting(missing.c_str())).Ready());
  EXPECT_FALSE(Printer(ParsePrinterSetting(file.c_str())).Ready());
  EXPECT_TRUE(Printer(ParsePrinterSetting("/dev/null")).Ready());
  EXPECT_FALSE(fs::exists(missing));
  fs::remove(missing);
  fs::remove(file);
}

// A terminal line prints raw (CR LF unchanged) during a job and has its own
// settings back after it.
TEST_F(PrinterTest, ATerminalHasItsSettingsBackAfterAJob) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto outputProcessing = [&] {
    termios modes;
    tcgetattr(slave, &modes);
    return (modes.c_oflag & OPOST) != 0;
  };
  ASSERT_TRUE(outputProcessing());
  {
    Printer printer(ParsePrinterSetting(name));
    ASSERT_TRUE(printer.Ready());
    EXPECT_TRUE(printer.IsTerminal());
    EXPECT_TRUE(outputProcessing());
    printer.StartJob(nullptr);
    EXPECT_FALSE(outputProcessing());
    printer.Send("line\r\n");
    printer.EndJob();
    EXPECT_TRUE(outputProcessing());
  }
  char received[16] = {};
  EXPECT_EQ(read(master, received, sizeof received), 6);
  EXPECT_EQ(std::string(received), "line\r\n");
  close(slave);
  close(master);
}

// A FIFO that stops taking bytes in the middle of a printer command: a
// stopped job is cut after a few seconds, but never inside the command,
// whose rest goes out before the next job.
TEST_F(PrinterTest, AStalledJobIsNeverCutInsideAPrinterCommand) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // One page of pipe, and units of a 5-byte command and 7 text bytes: the
  // pipe fills up inside a command (4,096 = 12 x 341 + 4).
  const int pipeSize = fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_EQ(pipeSize, 4096);
  const std::string code = "\033(s5B", text = "abcdefg";
  const size_t unit = code.size() + text.size();
  ASSERT_GT(pipeSize % unit, 0u);
  ASSERT_LT(pipeSize % unit, code.size());

  Printer printer(ParsePrinterSetting(fifo.c_str()));
  ASSERT_TRUE(printer.Ready());
  int asked = 0;
  printer.StartJob([&] { return ++asked >= 3; });
  std::string job;
  while (!printer.StopRequested()) {
    printer.Send(code);
    for (char c : text) printer.Send(std::string_view(&c, 1));
    job += code + text;
  }
  printer.Send("\r\n");  // the rest of the line
  printer.EndJob();
  EXPECT_TRUE(printer.Abandoned());

  auto drain = [&] {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    return bytes;
  };
  std::string received = drain();
  EXPECT_EQ(received.size(), static_cast<size_t>(pipeSize));
  printer.StartJob(nullptr);
  EXPECT_TRUE(printer.NeedsReset());
  printer.Send("\033E");
  printer.Send("next");
  EXPECT_EQ(printer.EndJob(), 0);
  received += drain();

  const size_t cut = received.size() - 6;
  EXPECT_EQ(received.substr(cut), "\033Enext");
  EXPECT_EQ(received.substr(0, cut), job.substr(0, cut));
  EXPECT_TRUE(cut % unit == 0 || cut % unit >= code.size()) << "cut at " << cut;
  close(reader);
}

}  // namespace
}  // namespace tome
