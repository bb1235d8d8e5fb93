// Printing in a real terminal: jobs to a file and through a command, a
// printer that is not ready, Esc in a long job and No at the page pause.
// Fixture books: "nav" (120 lines, three pages at 66 lines a page) and
// "long" (1,500 lines with a margin of 30, a job of about 150 KB).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";
const std::string kLong = std::string(FIXTURE_DIR) + "/long";
const std::string kNotice = "  PRINTING (press Esc to cancel)  ";

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }

  // Starts a fixture book with TOME_PRINTER set and waits for the text.
  void Start(const std::string& book, const std::string& printer) {
    if (access(book.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    SessionOptions options;
    options.environment = {{"TOME_PRINTER", printer}};
    session = std::make_unique<TmuxSession>(std::vector<std::string>{book}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("<Q>uit"));
  }
  bool BottomStarts(const std::string& prefix, int timeoutMs = 10000) {
    return session->WaitUntil([&] { return session->Row(25).rfind(prefix, 0) == 0; }, timeoutMs);
  }
  // P, then the answers, each waited for: Epson, the whole book, page
  // length 66, and `pause` at the pause question; No to line drawing.
  void PrintWholeBook(const std::string& pause = "N") {
    session->SendKeys({"p"});
    ASSERT_TRUE(BottomStarts(" <H>ewlett Packard"));
    session->SendKeys({"e"});
    ASSERT_TRUE(BottomStarts(" <W>hole manuscript"));
    session->SendKeys({"w"});
    ASSERT_TRUE(BottomStarts(" Printing page length: 66"));
    session->SendKeys({"Enter"});
    ASSERT_TRUE(BottomStarts(" Pause after each page ? (Y/N) N"));
    session->SendKeys({pause});
    ASSERT_TRUE(BottomStarts(" Use alternative line drawing characters ? (Y/N) N"));
    session->SendKeys({"Enter"});
  }
  bool KeyBarBack() { return BottomStarts(" L: "); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static long Count(const std::string& text, const std::string& what) {
    long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // The whole nav book as an Epson job: three pages, the last one filled.
  static void ExpectNavJob(const std::string& job) {
    const std::string start = "\033CB" + std::string(72, ' ') + "1.\r\n\r\n";
    EXPECT_EQ(job.substr(0, start.size()), start);
    EXPECT_NE(job.find("Line 001 \033Efirst emphasis\033F \0334second\0335"), std::string::npos);
    EXPECT_EQ(Count(job, "\f"), 2);
    EXPECT_NE(job.find("\f" + std::string(72, ' ') + "3.\r\n"), std::string::npos);
    EXPECT_EQ(Count(job, "\r\n"), 60 + 60 + 66);
    std::string end = "Line 120\r\n";
    for (int i = 0; i < 48; ++i) end += "\r\n";
    EXPECT_EQ(job.substr(job.size() - end.size()), end);
  }

  TempDir temp{"tome-e2e-print"};
  const std::string dir{temp.path()};
  std::unique_ptr<TmuxSession> session;  // ends before the directory goes
};

TEST_F(PrintingTest, AJobToAFile) {
  const std::string file = dir + "/job.prn";
  Start(kNav, file);
  PrintWholeBook();
  ASSERT_TRUE(KeyBarBack());
  ExpectNavJob(Read(file));
  // A second job is added at the end of the file.
  const size_t first = Read(file).size();
  PrintWholeBook();
  ASSERT_TRUE(KeyBarBack());
  EXPECT_EQ(Read(file).size(), 2 * first);
}

// The same bytes through a command, complete once the job has ended.
TEST_F(PrintingTest, AJobPipedToACommand) {
  const std::string file = dir + "/job.prn", piped = dir + "/piped.prn";
  Start(kNav, file);
  PrintWholeBook();
  ASSERT_TRUE(KeyBarBack());
  session.reset();

  Start(kNav, "|cat > '" + piped + "'");
  PrintWholeBook();
  ASSERT_TRUE(KeyBarBack());
  EXPECT_EQ(Read(piped), Read(file));
}

TEST_F(PrintingTest, ThePrinterIsNotReady) {
  Start(kNav, dir + "/no/such/directory/job.prn");
  session->SendKeys({"p"});
  ASSERT_TRUE(BottomStarts("  Printer not ready.  Press any key.  "));
  session->SendKeys({"x"});
  ASSERT_TRUE(KeyBarBack());
  // A command that cannot be started is as good as one that fails at once:
  // the job goes on, its writes fail, it is reported, and the viewer stays.
  session.reset();
  Start(kNav, "|no-such-command-for-tome-tests");
  PrintWholeBook();
  ASSERT_TRUE(BottomStarts("  Printer error.  Press any key.  "));
  session->SendKeys({"x"});
  ASSERT_TRUE(KeyBarBack());
  session->SendKeys({"NPage"});
  EXPECT_TRUE(session->WaitForText("Line 023"));
}

// A slow command: Esc in the middle of the job stops it after the current
// line; what the command has not taken a few seconds later is dropped, the
// command is ended and waited for, and the viewer goes on.
TEST_F(PrintingTest, EscInTheMiddleOfALongJob) {
  const std::string file = dir + "/slow.prn", pidFile = dir + "/pid";
  Start(kLong, "|echo $$ > '" + pidFile +
                   "'; while IFS= read -r line; do printf '%s\\n' \"$line\"; sleep 0.01; done > '" +
                   file + "'");
  PrintWholeBook();
  ASSERT_TRUE(BottomStarts(kNotice));
  ASSERT_TRUE(session->WaitUntil([&] { return Read(file).size() > 2000; }, 20000));
  session->SendKeys({"Escape"});
  ASSERT_TRUE(KeyBarBack());

  std::string pid = Read(pidFile);
  pid = pid.substr(0, pid.find('\n'));
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(session->WaitUntil([&] { return !fs::exists("/proc/" + pid); }, 5000))
      << "the command is still there (or was never reaped)";
  const std::string job = Read(file);
  EXPECT_LT(job.size(), 100000u);
  EXPECT_EQ(job.substr(0, 3), "\033CB");

  session->SendKeys({"NPage"});
  EXPECT_TRUE(session->WaitForText("Long fixture line 024"));
}

TEST_F(PrintingTest, NoAtThePageStopsTheJob) {
  const std::string file = dir + "/job.prn";
  Start(kNav, file);
  PrintWholeBook("y");
  ASSERT_TRUE(BottomStarts(" Continue with next page ? (Y/N) Y"));
  EXPECT_TRUE(session->State().cursorVisible);
  // The first page is out before the question is asked.
  const std::string page1 = Read(file);
  EXPECT_EQ(page1.back(), '\f');
  EXPECT_EQ(Count(page1, "\r\n"), 60);
  session->SendKeys({"n"});
  ASSERT_TRUE(KeyBarBack());
  EXPECT_EQ(Read(file), page1);
}

}  // namespace
}  // namespace tome::e2e
