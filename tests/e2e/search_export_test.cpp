// Search, marking and export in a real terminal, on the fixture book "nav"
// (120 lines "Line 001".."Line 120", margin 0, export allowed). Exports go
// into a fresh directory, the program's working directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";

std::string LineText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Line %03d", n);
  return text;
}

class SearchExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    ASSERT_FALSE(dir.empty());
    SessionOptions options;
    options.workingDirectory = dir;
    session = std::make_unique<TmuxSession>(std::vector<std::string>{kNav}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("<Q>uit"));
  }

  bool RowIs(int row, const std::string& text, int timeoutMs = 5000) {
    return session->WaitUntil([&] { return session->Row(row) == text; }, timeoutMs);
  }
  bool RowStarts(int row, const std::string& prefix, int timeoutMs = 5000) {
    return session->WaitUntil([&] { return session->Row(row).rfind(prefix, 0) == 0; }, timeoutMs);
  }
  // The key bar is back: the dialogue or the work behind it has ended.
  bool BarsBack() { return RowStarts(25, " L: "); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // F, the text, and the scope keys (Enter keeps global).
  void Find(const std::string& text, const std::vector<std::string>& scope = {"Enter"}) {
    session->SendText("f");
    ASSERT_TRUE(RowStarts(25, " Text to find: "));
    session->SendText(text);
    session->SendKeys({"Enter"});
    ASSERT_TRUE(RowStarts(25, " <G>lobal or <L>ocal search? "));
    session->SendKeys(scope);
  }
  // T, the range letter and the name typed at the prompt.
  void Export(const std::string& range, const std::string& name) {
    session->SendText("t");
    ASSERT_TRUE(RowStarts(25, " <W>hole manuscript"));
    session->SendText(range);
    ASSERT_TRUE(RowStarts(25, " Filename to send to: "));
    session->SendText(name);
    session->SendKeys({"Enter"});
  }

  TempDir temp{"tome-e2e-out"};
  const std::string dir{temp.path()};
  std::unique_ptr<TmuxSession> session;  // ends before the directory goes
};

TEST_F(SearchExportTest, FoundOnRow12InTheHitColour) {
  Find("line 050");
  ASSERT_TRUE(RowIs(2, LineText(40)));
  EXPECT_EQ(session->Row(12), LineText(50));
  ASSERT_TRUE(BarsBack());
  std::istringstream rows(session->CaptureWithEscapes());
  std::string row;
  for (int i = 0; i < 12; ++i) std::getline(rows, row);
  const size_t at = row.find("Line 050");
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_NE(row.substr(0, at).rfind("46m"), std::string::npos) << row;  // cyan background
}

TEST_F(SearchExportTest, NotFoundShowsTheNoticeAndTheViewStays) {
  Find("absent");
  EXPECT_TRUE(session->WaitForText("- Global search unsuccessful -"));
  EXPECT_TRUE(BarsBack());
  EXPECT_EQ(session->Row(2).substr(0, 8), LineText(1));
}

TEST_F(SearchExportTest, RepeatedWithREnterAndCtrlL) {
  Find("line 11");
  ASSERT_TRUE(RowIs(12, LineText(110)));
  session->SendText("r");
  ASSERT_TRUE(RowIs(12, LineText(111)));
  session->SendKeys({"Enter"});
  ASSERT_TRUE(RowIs(12, LineText(112)));
  session->SendKeys({"C-l"});
  ASSERT_TRUE(RowIs(12, LineText(113)));
  EXPECT_EQ(session->Row(2), LineText(103));
}

// / asks for the text as F does, and N finds it again as R does.
TEST_F(SearchExportTest, SlashFindsAndNFindsAgain) {
  session->SendText("/");
  ASSERT_TRUE(RowStarts(25, " Text to find: "));
  session->SendText("line 11");
  session->SendKeys({"Enter"});
  ASSERT_TRUE(RowStarts(25, " <G>lobal or <L>ocal search? "));
  session->SendKeys({"Enter"});
  ASSERT_TRUE(RowIs(12, LineText(110)));
  session->SendText("n");
  ASSERT_TRUE(RowIs(12, LineText(111)));
  session->SendText("N");
  ASSERT_TRUE(RowIs(12, LineText(112)));
}

TEST_F(SearchExportTest, EscStopsTheScan) {
  // The second Esc makes the first a key at once; it waits at the scan's
  // first progress step (line 80), before line 120 is reached. The second
  // then reaches the key loop, which asks whether to quit.
  Find("line 120", {"Enter", "Escape", "Escape"});
  ASSERT_TRUE(session->WaitForText("Quit? (Y/N)"));
  session->SendText("n");
  ASSERT_TRUE(BarsBack());
  EXPECT_EQ(session->Row(2).substr(0, 8), LineText(1));
  EXPECT_EQ(session->Capture().find("unsuccessful"), std::string::npos);
}

TEST_F(SearchExportTest, AMarkedBlockExportedAndReadBack) {
  session->SendText("b");
  session->SendKeys({"Down", "Down"});
  ASSERT_TRUE(RowStarts(2, LineText(3)));
  Export("\r", "block.txt");  // Enter: the marked text offered
  ASSERT_TRUE(BarsBack());
  ASSERT_TRUE(session->WaitUntil([&] { return fs::exists(dir + "/block.txt"); }));
  EXPECT_EQ(Read(dir + "/block.txt"), "\r\n\r\nLine 023\r\nLine 024\r\nLine 025\r\n");
}

TEST_F(SearchExportTest, AnExistingFileAppendedToAndOverwritten) {
  const std::string path = dir + "/old.txt";
  std::ofstream(path, std::ios::binary) << "old\r\n";
  Export("c", "old.txt");
  ASSERT_TRUE(session->WaitForText("File already exists, <A>ppend or <O>verwrite ? (or Esc) A"));
  session->SendText("a");
  ASSERT_TRUE(BarsBack());
  std::string content = Read(path);  // the screen: lines 1..23
  EXPECT_EQ(content.rfind("old\r\n\r\n\r\nLine 001 <first emphasis> <second> <third>\r\n", 0), 0u)
      << content;
  EXPECT_EQ(content.substr(content.size() - 10), "Line 023\r\n");

  session->SendText("t");
  ASSERT_TRUE(RowStarts(25, " <W>hole manuscript"));
  session->SendText("s");  // lines before the first section count as its own: 5..39
  ASSERT_TRUE(RowStarts(25, " Filename to send to: old.txt"));
  session->SendKeys({"Enter"});
  ASSERT_TRUE(session->WaitForText("<O>verwrite ? (or Esc) A"));
  session->SendText("o");
  ASSERT_TRUE(BarsBack());
  content = Read(path);
  EXPECT_EQ(content.substr(0, 14), "\r\n\r\nLine 005\r\n");
  EXPECT_EQ(content.size(), 4 + 35 * 10u);
  EXPECT_EQ(content.substr(content.size() - 10), "Line 039\r\n");
}

TEST_F(SearchExportTest, EscWhileWritingDeletesTheNewFile) {
  session->SendText("t");
  ASSERT_TRUE(RowStarts(25, " <W>hole manuscript"));
  session->SendText("w");
  ASSERT_TRUE(RowStarts(25, " Filename to send to: "));
  session->SendText("stopped.txt");
  // As in the search: the first Esc waits between the first lines, the
  // second asks whether to quit.
  session->SendKeys({"Enter", "Escape", "Escape"});
  ASSERT_TRUE(session->WaitForText("Quit? (Y/N)"));
  session->SendText("n");
  ASSERT_TRUE(BarsBack());
  EXPECT_FALSE(fs::exists(dir + "/stopped.txt"));
}

TEST_F(SearchExportTest, ANameInAMissingDirectory) {
  Export("w", "nowhere/out.txt");
  EXPECT_TRUE(session->WaitForText("  Cannot create nowhere/out.txt.  Press any key."));
  session->SendText(" ");
  EXPECT_TRUE(BarsBack());
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
}

TEST_F(SearchExportTest, AFullDeviceIsAWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Export("w", "/dev/full");
  EXPECT_TRUE(session->WaitForText("  File write error.  Press any key."));
  session->SendText(" ");
  EXPECT_TRUE(BarsBack());
  EXPECT_FALSE(session->State().exited);
}

// The terminal itself as the file: the text goes over the screen, which is
// drawn whole again afterwards.
TEST_F(SearchExportTest, AnExportToTheTerminalLeavesTheScreenWhole) {
  const std::string title = session->Row(1);
  Export("w", "/dev/tty");
  ASSERT_TRUE(BarsBack());
  const bool whole = session->WaitUntil([&] {
    for (int row = 2; row <= 24; ++row)
      if (session->Row(row).rfind(LineText(row - 1), 0) != 0) return false;
    return session->Row(1) == title;
  });
  EXPECT_TRUE(whole) << session->Capture();
}

}  // namespace
}  // namespace tome::e2e
