#include "viewer/help_viewer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/built_in_key_page.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

const std::string kFrameSide = "\xB3" + std::string(78, ' ') + "\xB3";

class HelpViewerTest : public ViewerFixture {
 protected:
  // Needed because the constructor below suppresses the implicit one, and TEST_F builds its
  // fixture without arguments.
  HelpViewerTest() = default;
  explicit HelpViewerTest(int rows) : ViewerFixture(Adapter::VgaColour, rows) {}

  void SetUp() override {
    // The process id and the test's name keep test programs running side by side out of each
    // other's directory.
    dir = fs::temp_directory_path() /
          ("tome-help-page-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    BookBuilder b = NumberedBook(60);
    Start(b);
    // Taken after Start, to be compared with the bottom row once a page or message has closed.
    keyBar = Row(v->screenRows);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes HELP.DOC with these bytes and makes it the help file.
  void HelpFile(const std::string& bytes) {
    const fs::path path = dir / "HELP.DOC";
    // Binary mode keeps CR, LF and Ctrl-Z just as a case gives them.
    std::ofstream(path, std::ios::binary) << bytes;
    v->helpPath = path.string();
    v->helpFound = 1;
  }
  // Shows the page and stops while it waits for its key.
  void ShowPage() { EXPECT_THROW(ShowHelp(*v), NoMoreKeys); }
  // The inside of a page row: columns 2..79.
  std::string Inside(int row) { return Row(row).substr(1, 78); }
  // Pads to the 78 columns that Inside returns, so a match also proves the rest of the row blank.
  static std::string Line(const std::string& text) {
    std::string line = text;
    line.resize(78, ' ');
    return line;
  }

  fs::path dir;
  std::string keyBar;
};

TEST_F(HelpViewerTest, FramedPageWithYellowKeyWords) {
  HelpFile("F1: Help\r\nNo colon here\r\nQ:quit: now\r\n");
  ShowPage();
  EXPECT_EQ(Row(1), "\xDA" + std::string(36, '\xC4') + " Help " + std::string(36, '\xC4') + "\xBF");
  EXPECT_EQ(Row(2), kFrameSide);
  EXPECT_EQ(Row(3), "\xB3" + Line("F1: Help") + "\xB3");
  EXPECT_EQ(Row(4), "\xB3" + Line("No colon here") + "\xB3");
  EXPECT_EQ(Row(5), "\xB3" + Line("Q:quit: now") + "\xB3");
  EXPECT_EQ(Row(6), kFrameSide);
  EXPECT_EQ(Row(24), kFrameSide);
  EXPECT_EQ(Row(25), "\xC0" + std::string(31, '\xC4') + " Press any key " +
                         std::string(32, '\xC4') + "\xD9");

  // The corner and 36 or 31 line characters come before the words, so the title with its blanks
  // starts in column 38 and the prompt in 33. 0x1E is yellow on blue, 0x1F white on blue.
  for (int column = 38; column <= 43; ++column) EXPECT_EQ(AttrAt(column, 1), 0x1E);
  for (int column = 33; column <= 47; ++column) EXPECT_EQ(AttrAt(column, 25), 0x1E);
  EXPECT_EQ(AttrAt(37, 1), 0x1F);
  for (int column = 2; column <= 4; ++column) EXPECT_EQ(AttrAt(column, 3), 0x1E) << column;
  for (int column = 5; column <= 9; ++column) EXPECT_EQ(AttrAt(column, 3), 0x1F) << column;
  for (int column = 2; column <= 14; ++column) EXPECT_EQ(AttrAt(column, 4), 0x1F) << column;
  EXPECT_EQ(AttrAt(3, 5), 0x1E);  // "Q:" only: the first colon ends the key word
  EXPECT_EQ(AttrAt(4, 5), 0x1F);
  EXPECT_EQ(AttrAt(1, 12), 0x1F);
}

TEST_F(HelpViewerTest, AnyKeyGivesTheViewerBack) {
  HelpFile("F1: Help\n");
  platform.PushChar('z');
  ShowHelp(*v);
  EXPECT_EQ(platform.KeysLeft(), 0u);  // the z closed the page
  EXPECT_EQ(Row(1).substr(0, 9), "Test Book");
  EXPECT_EQ(Row(2), Padded("Line 1"));
  EXPECT_EQ(Row(25), keyBar);
}

TEST_F(HelpViewerTest, LineEnds) {
  // In the mixed case d is ended by a bare CR, and the CR LF after it ends an empty line. Ctrl-Z
  // ends the file, but the tw before it is still shown.
  const struct {
    std::string name, bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"bare CR", "one\rtwo\rthree", {"one", "two", "three"}},
      {"bare LF", "one\ntwo\n\nfour", {"one", "two", "", "four"}},
      {"mixed", "a\r\nb\rc\nd\r\r\ne", {"a", "b", "c", "d", "", "e"}},
      {"Ctrl-Z", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"Ctrl-Z at a line start", "one\n\x1Atwo\n", {"one"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HelpFile(c.bytes);
    ShowPage();
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(Inside(3 + i), Line(c.lines[i])) << i;
    // The row after the last line must be blank, so a line end at the end of the file adds no
    // line.
    EXPECT_EQ(Row(3 + c.lines.size()), kFrameSide);
  }
}

// A line longer than the 78 columns inside the frame is cut at the frame;
// only its first 255 characters count, so a colon after them marks no key word.
TEST_F(HelpViewerTest, LongLinesStopAtTheFrame) {
  // The K line has its colon beyond the frame but within 255 characters, so it still counts; the z
  // line has it at 261, too late.
  HelpFile(std::string(300, 'x') + "\r\n" + std::string(90, 'K') + ":rest\r\n" + std::string(77, 'k') +
           ":abc\r\n" + std::string(260, 'z') + ":late\r\nnext\r\n");
  ShowPage();
  EXPECT_EQ(Row(3), "\xB3" + std::string(78, 'x') + "\xB3");
  EXPECT_EQ(Row(4), "\xB3" + std::string(78, 'K') + "\xB3");
  EXPECT_EQ(Row(5), "\xB3" + std::string(77, 'k') + ":\xB3");
  EXPECT_EQ(Row(6), "\xB3" + std::string(78, 'z') + "\xB3");
  EXPECT_EQ(Inside(7), Line("next"));
  for (int row = 3; row <= 7; ++row) EXPECT_EQ(AttrAt(80, row), 0x1F) << row;
  EXPECT_EQ(AttrAt(79, 4), 0x1E);  // the key word, cut
  EXPECT_EQ(AttrAt(79, 5), 0x1E);  // the colon in the last column inside
  EXPECT_EQ(AttrAt(2, 6), 0x1F);   // the colon lies past character 255
}

// A help file in UTF-8 is shown in code page 437; the file is taken as UTF-8
// only when all of it is, and a file of plain ASCII needs no choosing.
TEST_F(HelpViewerTest, Utf8FileShownInCodePage437) {
  // The arrow's code is 0x1A, the value of Ctrl-Z, yet the line goes on after it, so the end of
  // the file must not be looked for in the converted text. In the last case the bad byte lies 40
  // lines down, past the 21 a page shows, and still makes the whole file code page 437.
  const struct {
    std::string name, bytes, row3;
  } cases[] = {
      {"UTF-8", "Pfeil \xE2\x86\x92: \xC3\xA9 \xC3\xBC \xE2\x98\xBA \xE4\xB8\xAD.\n",
       "Pfeil \x1A: \x82 \x81 \x01 ?."},
      {"byte order mark", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n", "\x82t\x82"},
      {"code page 437", "\xC4\xC4\xC4 \x82t\x82\n", "\xC4\xC4\xC4 \x82t\x82"},
      {"not UTF-8 further on", "\xC3\xA9\n" + std::string(40, '\n') + "\xFF\n", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HelpFile(c.bytes);
    ShowPage();
    EXPECT_EQ(Inside(3), Line(c.row3));
  }
}

TEST_F(HelpViewerTest, AtMostTheRowsLessFour) {
  std::string bytes;
  for (int i = 1; i <= 30; ++i) bytes += "Line " + std::to_string(i) + "\r\n";
  HelpFile(bytes);
  ShowPage();
  for (int i = 1; i <= 21; ++i) EXPECT_EQ(Inside(i + 2), Line("Line " + std::to_string(i)));
  EXPECT_EQ(Row(24), kFrameSide);
}

// Without a help file to read the page shows the viewer's own key page,
// HELP.DOC's lines as built in, from its first line to its last.
TEST_F(HelpViewerTest, NoHelpFileShowsTheBuiltInKeyPage) {
  const fs::path missing = dir / "gone" / "HELP.DOC";
  const struct {
    std::string name;
    uint8_t found;
    std::string path;
  } cases[] = {
      {"not found at start-up", 0, ""},
      {"removed since", 1, missing.string()},
      {"a directory", 1, dir.string()},
  };
  const std::string page(BuiltInKeyPage());
  const std::string first = page.substr(0, page.find("\r\n"));
  const std::string withoutEnd = page.substr(0, page.size() - 2);
  const std::string last = withoutEnd.substr(withoutEnd.rfind("\r\n") + 2);
  ASSERT_EQ(first.rfind("PgDn", 0), 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    v->helpFound = c.found;
    v->helpPath = c.path;
    ShowPage();
    EXPECT_EQ(Row(1).substr(37, 6), " Help ");
    EXPECT_EQ(Inside(3), Line(first));
    EXPECT_EQ(Inside(22), Line(last));
    EXPECT_EQ(Row(23), kFrameSide);
    platform.PushChar(' ');
    ShowHelp(*v);
    EXPECT_EQ(Row(25), keyBar);
  }
}

// "Cannot find HELP.DOC" is left for a help file that is there but cannot
// be read. Root reads every file, so there the page is opened by an
// ordinary user, in a child process.
TEST_F(HelpViewerTest, AHelpFileThatCannotBeReadGivesTheMessage) {
  HelpFile("F1: Help\r\n");
  fs::permissions(v->helpPath, fs::perms::none);
  auto showAndCheck = [&] {
    ShowPage();
    EXPECT_EQ(Row(25).substr(0, 41), "  Cannot find HELP.DOC.  Press any key.  ");
    EXPECT_EQ(Row(25).substr(41), keyBar.substr(41));
    EXPECT_EQ(Row(2), Padded("Line 1"));  // the rest of the screen as it was
    platform.PushChar(' ');
    ShowHelp(*v);
    EXPECT_EQ(Row(25), keyBar);
  };
  if (geteuid() != 0) {
    showAndCheck();
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    showAndCheck();
    _exit(HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

TEST_F(HelpViewerTest, BinaryFileShowsWhatTheRulesGive) {
  std::string bytes;
  // 7919 is odd, so each 256 steps give every byte value once, and the largest product, about 1.58
  // thousand million, still fits a 32-bit int.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7919) % 256);
  HelpFile(bytes);
  ShowPage();
  EXPECT_EQ(Row(25).substr(32, 15), " Press any key ");
}

TEST_F(HelpViewerTest, LineWithoutEndLongerThanTheReadLimitEndsThePage) {
  // The line end comes only after 3 MiB, past the read limit: what was read is shown as one line
  // and the text after it is not reached.
  HelpFile(std::string(3 << 20, 'y') + "\nnever shown\n");
  ShowPage();
  EXPECT_EQ(Row(3), "\xB3" + std::string(78, 'y') + "\xB3");
  EXPECT_EQ(Row(4), kFrameSide);
}

class HelpViewerOnFiftyRowsTest : public HelpViewerTest {
 protected:
  HelpViewerOnFiftyRowsTest() : HelpViewerTest(50) {}
};

TEST_F(HelpViewerOnFiftyRowsTest, FortySixLinesAndAResize) {
  std::string bytes;
  for (int i = 1; i <= 60; ++i) bytes += "K" + std::to_string(i) + ": key\n";
  HelpFile(bytes);
  ShowPage();
  EXPECT_EQ(Inside(48), Line("K46: key"));
  EXPECT_EQ(Row(49), kFrameSide);
  EXPECT_EQ(Row(50).substr(32, 15), " Press any key ");

  // The terminal shrinks while the page is shown: it is painted again.
  platform.PushResize(25);
  // The queued resize is met while the page waits, and then the keys run out, so the page seen
  // here is the one repainted for 25 rows, with 25 - 4 = 21 lines.
  ShowPage();
  EXPECT_EQ(v->screenRows, 25);
  EXPECT_EQ(Inside(23), Line("K21: key"));
  EXPECT_EQ(Row(25).substr(32, 15), " Press any key ");
  platform.PushChar(13);
  ShowHelp(*v);
  EXPECT_EQ(Row(24), Padded("Line 23"));
}

}  // namespace
}  // namespace tome
