#include "output/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output/output_commands.h"
#include "platform/control_codes.h"
#include "platform/terminal_signals.h"
#include "tests/support/limited_file_size.h"
#include "tests/support/temp_dir.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/main_loop.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

constexpr char kQuestion[] = " File already exists, <A>ppend or <O>verwrite ? (or Esc) ";

// A plain picture line of the cells x*2, n, e*2, d, l, e: "xxneedle".
const std::string kPicture(
    "\0x\x02n\x01"
    "e\x02"
    "d\x01l\x01"
    "e\x01",
    13);

// Exports over the test double into a fresh temporary directory.
class ExportTest : public ViewerFixture {
 protected:
  void StartWith(BookBuilder b) {
    book = std::move(b);
    Start(book);
  }
  std::string Path(const std::string& name) { return dir + "/" + name; }
  // T's keys: the range letter, Enter at the name prompt, then the rest (the
  // answer to the question, keys during the export). A name is offered as
  // the last one used, since a long path does not fit the field to type it.
  void Export(uint8_t range, const std::string& name, const std::string& rest = "") {
    if (!name.empty()) v->exportName = name;
    platform.PushChar(range);
    platform.PushChar(13);
    platform.PushText(rest);
    ExportRange(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  // Keeps what the bottom row showed at the last wait, and answers a
  // message with a key when it waits for one (a key pushed earlier would be
  // read between the lines of the export).
  void WatchBottomRow() {
    platform.onWait = [this] {
      shown = Row(v->screenRows);
      if (platform.KeysLeft() == 0 && shown.find("Press any key") != std::string::npos)
        platform.PushChar(' ');
    };
  }

  TempDir temp{"tome-export"};
  const std::string dir = temp.path();
  BookBuilder book;
  std::string shown;
};

TEST_F(ExportTest, TheBytesOfASmallBook) {
  BookBuilder b;
  b.image.SetByte(offset::kLeftMargin, 2);
  b.image.SetByte(offset::kPhraseCoding, 1);
  b.Line("plain")
      .Line(
          "\x06"
          "em\x05 and \x10two\x11 \x03three\x04")
      .Line(
          "form\x0C"
          "feed, a\ttab")
      .Line(
          "hid\x1F"
          "den")
      .Line("-C-shown only on screen")
      .Line(kPicture)
      .Line("")
      .Line("[Xrun:prog]shown")
      .Line("\x84phrase");  // " the "
  StartWith(b);
  Export('W', Path("book.txt"));
  EXPECT_EQ(ReadTestFile(Path("book.txt")),
            "\r\n\r\n"
            "  plain\r\n"
            "  <em> and <two> <three>\r\n"
            "  form feed, a        tab\r\n"
            "  hidden\r\n"
            "  xxneedle\r\n"
            "  \r\n"
            "  [Xrun:prog]shown\r\n"
            "   the phrase\r\n");
  EXPECT_EQ(v->exportName, Path("book.txt"));
  EXPECT_EQ(v->ioResult.pending, 0);
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

TEST_F(ExportTest, OnlyTheRangeAndAScreenOnlyRangeGivesTwoEmptyLines) {
  BookBuilder b = NumberedBook(100);
  b.lines[49] = "-C-a";
  b.lines[50] = "-C-b";
  StartWith(b);
  v->marking = 1;
  v->markFirst = 50;
  v->markLast = 51;
  Export('M', Path("marked.txt"));
  EXPECT_EQ(ReadTestFile(Path("marked.txt")), "\r\n\r\n");
  v->markFirst = 49;
  Export('M', "", "O");  // the name offered, overwritten
  EXPECT_EQ(ReadTestFile(Path("marked.txt")), "\r\n\r\nLine 49\r\n");
}

TEST_F(ExportTest, TheNoticeShowsTheNameUpperCasedButTheFileIsNamedAsTyped) {
  StartWith(NumberedBook(3));
  WatchBottomRow();
  const fs::path before = fs::current_path();
  fs::current_path(dir);  // a name without a directory is in the current one
  platform.PushText("W./Small.txt\r");
  ExportRange(*v);
  fs::current_path(before);
  EXPECT_EQ(shown.substr(0, 35), " . . . sending text to ./SMALL.TXT ");
  EXPECT_EQ(v->exportName, "./Small.txt");
  EXPECT_EQ(ReadTestFile(Path("Small.txt")), "\r\n\r\nLine 1\r\nLine 2\r\nLine 3\r\n");
  EXPECT_FALSE(fs::exists(Path("SMALL.TXT")));
}

TEST_F(ExportTest, ANameIsKeptToEightyCharacters) {
  StartWith(NumberedBook(1));
  const std::string name = Path(std::string(100, 'n'));
  Export('W', name);
  ASSERT_LT(dir.size(), 70u);
  EXPECT_EQ(v->exportName, name.substr(0, 80));
  EXPECT_EQ(ReadTestFile(name.substr(0, 80)), "\r\n\r\nLine 1\r\n");
}

TEST_F(ExportTest, AnExistingFileIsAppendedToOrOverwritten) {
  StartWith(NumberedBook(2));
  const std::string path = Path("old.txt");
  WriteTestFile(path, "old\r\n");
  v->exportName = path;
  platform.PushText("W\r");
  EXPECT_THROW(ExportRange(*v), NoMoreKeys);
  EXPECT_EQ(Row(25).substr(0, 59), std::string(kQuestion) + "A ");
  EXPECT_EQ(platform.Screen().cursorColumn, 58);
  EXPECT_FALSE(platform.Screen().cursorHidden);

  Export('W', path, "\r");  // Enter takes the A offered
  EXPECT_EQ(ReadTestFile(path), "old\r\n\r\n\r\nLine 1\r\nLine 2\r\n");
  EXPECT_EQ(v->appendDefault, 'A');
  Export('C', "", "o");
  EXPECT_EQ(ReadTestFile(path), "\r\n\r\nLine 1\r\nLine 2\r\n");
  EXPECT_EQ(v->appendDefault, 'O');
  Export('W', "", "\r");  // now Enter overwrites
  EXPECT_EQ(ReadTestFile(path), "\r\n\r\nLine 1\r\nLine 2\r\n");
}

TEST_F(ExportTest, AFileThatMayNotBeReadIsNotOverwrittenWithoutTheQuestion) {
  StartWith(NumberedBook(2));
  const std::string path = Path("writeonly.txt");
  WriteTestFile(path, "keep");
  chmod(path.c_str(), 0200);
  WatchBottomRow();
  Export('W', path, "\x1B");
  EXPECT_EQ(shown.substr(0, 57), kQuestion);
  chmod(path.c_str(), 0600);
  EXPECT_EQ(ReadTestFile(path), "keep");
}

TEST_F(ExportTest, EscAtAnyQuestionTouchesNothing) {
  StartWith(NumberedBook(2));
  const std::string path = Path("keep.txt");
  WriteTestFile(path, "keep");
  platform.PushChar(kEsc);  // at the range
  ExportRange(*v);
  v->exportName = Path("new.txt");
  platform.PushText("W\x1B");  // at the name
  ExportRange(*v);
  Export('W', path, "\x1B");  // at the question
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(ReadTestFile(path), "keep");
  EXPECT_FALSE(fs::exists(Path("new.txt")));
  EXPECT_TRUE(platform.Screen().cursorHidden);
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

TEST_F(ExportTest, EscBetweenLinesDeletesAFileItMadeButKeepsOneOverwrittenOrAppendedTo) {
  StartWith(NumberedBook(400));
  Export('W', Path("new.txt"), "x\x1B");  // x is dropped, Esc stops after line 2
  EXPECT_FALSE(fs::exists(Path("new.txt")));
  EXPECT_EQ(Row(2), Padded("Line 1"));

  const std::string path = Path("old.txt");
  WriteTestFile(path, "old\r\n");
  Export('W', path, "O\x1B");
  EXPECT_EQ(ReadTestFile(path), "old\r\n");  // an overwrite stopped leaves the old file

  WriteTestFile(path, "old\r\n");
  Export('W', path, "A\x1B");
  EXPECT_EQ(ReadTestFile(path), "old\r\n\r\n\r\nLine 1\r\n");
}

TEST_F(ExportTest, ANameThatCannotBeCreated) {
  StartWith(NumberedBook(2));
  fs::create_directory(Path("adir"));
  const std::string names[] = {Path("missing/out.txt"), Path("adir"), ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WatchBottomRow();
    v->exportName = name;
    Export('W', "");
    EXPECT_EQ(shown.substr(0, 16 + name.size()), "  Cannot create " + name);
    EXPECT_EQ(Row(25).substr(0, 4), " L: ");
  }
  EXPECT_FALSE(fs::exists(Path("missing")));
  EXPECT_TRUE(fs::is_directory(Path("adir")));
}

TEST_F(ExportTest, AFullDeviceIsAWriteError) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  StartWith(NumberedBook(400));
  WatchBottomRow();
  v->exportName = "/dev/full";
  Export('W', "");
  EXPECT_EQ(shown.substr(0, 37), "  File write error.  Press any key.  ");
  EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(ExportTest, AWriteErrorKeepsTheLinesWrittenBefore) {
  StartWith(NumberedBook(1000));  // about 10 kB
  WatchBottomRow();
  {
    LimitedFileSize limit(4096);
    Export('W', Path("full.txt"));
  }
  EXPECT_EQ(shown.substr(0, 18), "  File write error");
  const std::string kept = ReadTestFile(Path("full.txt"));
  EXPECT_EQ(kept.size(), 4096u);  // four whole blocks
  EXPECT_EQ(kept.substr(0, 12), "\r\n\r\nLine 1\r\n");
}

TEST_F(ExportTest, AFailureAtTheCloseIsAWriteErrorToo) {
  StartWith(NumberedBook(3));  // under one block: written at the close
  WatchBottomRow();
  {
    LimitedFileSize limit(10);
    Export('W', Path("short.txt"));
  }
  EXPECT_EQ(shown.substr(0, 18), "  File write error");
  EXPECT_TRUE(fs::exists(Path("short.txt")));
}

TEST_F(ExportTest, TOnlyWhereTheBookAllowsExport) {
  for (uint8_t rights : {0, 1}) {
    BookBuilder b = NumberedBook(2);
    b.image.SetByte(offset::kOutputRights, rights);
    StartWith(b);
    platform.PushChar('t');
    platform.PushChar('Q');
    BindOutputCommands(*v);
    MainLoop(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u) << int(rights);
  }
  // Marked text only: the block, without the range question.
  BookBuilder b = NumberedBook(30);
  b.image.SetByte(offset::kOutputRights, 3);
  b.image.SetWord(offset::kMarkedMaxLines, 10);
  StartWith(b);
  v->exportName = Path("block.txt");
  platform.PushText("BT\r");  // the block is line 23
  BindOutputCommands(*v);
  EXPECT_THROW(MainLoop(*v), NoMoreKeys);
  EXPECT_EQ(ReadTestFile(Path("block.txt")), "\r\n\r\nLine 23\r\n");
}

// An overwrite that does not finish leaves the old file byte for byte, its
// permissions, and nothing else in its directory; one that finishes
// replaces it with its permissions. Through a link, the link's target is
// what is replaced, and the link stays.
class OverwriteTest : public ExportTest {
 protected:
  static constexpr char kOld[] = "the reader's own file\r\n";
  void SetUp() override {
    StartWith(NumberedBook(1000));  // about 10 kB: more than one block
    WriteTestFile(target, kOld);
    chmod(target.c_str(), 0640);
    fs::create_symlink(target, Path("link.txt"));
    WatchBottomRow();
  }
  void ExpectOldFile() {
    EXPECT_EQ(ReadTestFile(target), kOld);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.txt", "old.txt"}));
  }
  const std::string target = Path("old.txt");
};

TEST_F(OverwriteTest, EscThroughTheFileOrALinkLeavesTheOldFile) {
  for (const std::string& name : {target, Path("link.txt")}) {
    SCOPED_TRACE(name);
    int tests = 0;
    platform.onWait = [&] {
      if (++tests == 500) platform.PushChar(kEsc);  // well past the first block
    };
    Export('W', name, "O");
    ExpectOldFile();
  }
}

TEST_F(OverwriteTest, AWriteErrorLeavesTheOldFile) {
  {
    LimitedFileSize limit(4096);
    Export('W', target, "O");
  }
  EXPECT_EQ(shown.substr(0, 18), "  File write error");
  ExpectOldFile();
}

TEST_F(OverwriteTest, ASignalThatEndsTheViewerLeavesTheOldFile) {
  struct sigaction ending {};
  ending.sa_handler = EndAsSignal;
  EXPECT_EXIT(
      {
        sigaction(SIGTERM, &ending, nullptr);
        int tests = 0;
        platform.onWait = [&] {
          if (++tests == 500) raise(SIGTERM);
        };
        Export('W', Path("link.txt"), "O");
      },
      ::testing::KilledBySignal(SIGTERM), "");
  ExpectOldFile();
}

TEST_F(OverwriteTest, AFinishedOverwriteReplacesTheTargetWithItsPermissions) {
  Export('W', Path("link.txt"), "O");
  EXPECT_EQ(ReadTestFile(target).substr(0, 12), "\r\n\r\nLine 1\r\n");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// A new file that an export did not finish goes when a signal ends the viewer.
TEST_F(ExportTest, ASignalThatEndsTheViewerRemovesANewFile) {
  StartWith(NumberedBook(1000));
  struct sigaction ending {};
  ending.sa_handler = EndAsSignal;
  EXPECT_EXIT(
      {
        sigaction(SIGHUP, &ending, nullptr);
        int tests = 0;
        platform.onWait = [&] {
          if (++tests == 500) raise(SIGHUP);
        };
        Export('W', Path("new.txt"));
      },
      ::testing::KilledBySignal(SIGHUP), "");
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace tome
