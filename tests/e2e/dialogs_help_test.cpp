// The help page and the information box in a real terminal, on the fixture
// book menu7 (seven entries "Section NN", three information lines). The
// help file is looked up in the working directory, a fresh one per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/dialogs_text.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kBook = std::string(FIXTURE_DIR) + "/menu7";

class HelpSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  void WriteHelp(const std::string& bytes) {
    std::ofstream(dir / "HELP.DOC", std::ios::binary) << bytes;
  }
  // Starts the book in the test's directory, with PATH naming only that
  // directory, and leaves the menu for the text.
  void StartReading(int rows = 25) {
    if (access(kBook.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    SessionOptions options;
    options.rows = rows;
    options.workingDirectory = dir.string();
    options.environment = {{"PATH", dir.string()}};
    session = std::make_unique<TmuxSession>(std::vector<std::string>{kBook}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("Select with arrow keys"));
    session->SendKeys({"c"});
    ASSERT_TRUE(session->WaitUntil([&] { return session->Row(2) == "Section 01, line 1"; }, 3000));
  }
  bool RowIs(int row, const std::string& text) {
    return session->WaitUntil([&] { return session->Row(row) == text; }, 3000);
  }

  TempDir temp{"tome-dialogs"};
  const fs::path dir{temp.path()};
  std::unique_ptr<TmuxSession> session;  // ends before the directory goes
};

// The help file that comes with the program, shown whole as far as the
// page reaches; each of its lines fits inside the frame.
TEST_F(HelpSession, TheShippedHelpFileOnTwoSizes) {
  const fs::path shipped = fs::path(SOURCE_DIR) / "data" / "HELP.DOC";
  fs::copy_file(shipped, dir / "HELP.DOC");
  std::vector<std::string> lines;
  std::ifstream in(shipped, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_LE(line.size(), 78u) << line;
    lines.push_back(line);
  }
  ASSERT_FALSE(lines.empty());
  for (int rows : {25, 50}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    StartReading(rows);
    TmuxSession& s = *session;
    EXPECT_NE(s.Row(1).find(" F1, <M>enu, <I>nfo"), std::string::npos);
    const std::string keyBar = s.Row(rows);
    s.SendKeys({"F1"});
    ASSERT_TRUE(s.WaitForText(" Press any key ")) << s.Capture();
    EXPECT_NE(s.Row(1).find(" Help "), std::string::npos);
    EXPECT_EQ(s.Row(2), PageRow(""));
    for (int row = 3; row <= rows - 2; ++row) {
      const size_t i = row - 3;
      EXPECT_EQ(s.Row(row), PageRow(i < lines.size() ? lines[i] : "")) << "row " << row;
    }
    EXPECT_EQ(s.Row(rows - 1), PageRow(""));
    EXPECT_NE(s.Row(rows).find(" Press any key "), std::string::npos);
    s.SendKeys({"x"});
    EXPECT_TRUE(RowIs(2, "Section 01, line 1"));
    EXPECT_TRUE(RowIs(rows, keyBar));
  }
}

TEST_F(HelpSession, LineEndsAndTheEndOfFileMark) {
  WriteHelp("Dos: CR LF\r\nMac: CR\rUnix: LF\nEnd:\x1Anever shown\r\nnor this\r\n");
  StartReading();
  TmuxSession& s = *session;
  s.SendKeys({"h"});
  ASSERT_TRUE(s.WaitForText(" Press any key "));
  EXPECT_EQ(s.Row(3), PageRow("Dos: CR LF"));
  EXPECT_EQ(s.Row(4), PageRow("Mac: CR"));
  EXPECT_EQ(s.Row(5), PageRow("Unix: LF"));
  EXPECT_EQ(s.Row(6), PageRow("End:"));
  EXPECT_EQ(s.Row(7), PageRow(""));
}

// Without a HELP.DOC the viewer shows the key page it carries.
TEST_F(HelpSession, MissingHelpFileShowsTheBuiltInKeyPage) {
  StartReading();
  TmuxSession& s = *session;
  EXPECT_NE(s.Row(1).find("<M>enu, <I>nfo"), std::string::npos);
  const std::string keyBar = s.Row(25);
  s.SendKeys({"h"});
  ASSERT_TRUE(s.WaitForText(" Press any key "));
  EXPECT_EQ(s.Row(3), PageRow(BuiltInKeyPageFirstLine())) << s.Capture();
  EXPECT_EQ(s.Capture().find("Cannot find HELP.DOC"), std::string::npos);
  s.SendKeys({"Enter"});
  EXPECT_TRUE(RowIs(25, keyBar));
  EXPECT_EQ(s.Row(2), "Section 01, line 1");
}

TEST_F(HelpSession, HelpFileRemovedAfterStartUp) {
  WriteHelp("Key: meaning\n");
  StartReading();
  fs::remove(dir / "HELP.DOC");
  session->SendKeys({"F1"});
  ASSERT_TRUE(session->WaitForText(" Press any key "));
  EXPECT_EQ(session->Row(3), PageRow(BuiltInKeyPageFirstLine())) << session->Capture();
}

TEST_F(HelpSession, InformationBoxOpenedAndClosed) {
  StartReading();
  TmuxSession& s = *session;
  const std::string before = s.CaptureWithEscapes();
  s.SendKeys({"i"});
  ASSERT_TRUE(s.WaitForText("Menu fixture with seven entries"));
  // The frame's corners at columns 9 and 71; a line of 31 centred in 10..70.
  EXPECT_EQ(s.Row(6), "Section \u250C" + Repeat("\u2500", 61) + "\u2510");
  EXPECT_EQ(ColumnOf(s.Row(8), "\u2502"), 9);
  EXPECT_EQ(ColumnOf(s.Row(8), "Menu fixture with seven entries"), 25);
  EXPECT_NE(s.Row(10).find("For the end-to-end tests"), std::string::npos);
  s.SendKeys({"Down"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.CaptureWithEscapes() == before; }, 3000));
  EXPECT_FALSE(s.State().cursorVisible);
}

}  // namespace
}  // namespace tome::e2e
