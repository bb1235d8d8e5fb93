// Program links on the test double, with real programs: the link syntax,
// the X key with none, one or several link lines, the selection bar, the
// messages of a failed start and the screen restored after a run.
#include "viewer/program_links.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "screen/keyboard.h"
#include "screen/primitives.h"
#include "screen/screen_init.h"
#include "tests/support/program_files.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/renderer.h"
#include "viewer/status_bars.h"

namespace tome {
namespace {

struct LinkCase {
  const char* line;
  const char* name;
  const char* params;
  int noPause, noSwap;
};

const LinkCase kLinkCases[] = {
    {"[X -P -S:EDIT NOTES.TXT /R]Edit the notes", "EDIT", "NOTES.TXT /R", 1, 1},
    {"[X:calc]Calculator", "CALC", "", 0, 0},
    {"[X-s-p:prog   a b]x", "PROG", "a b", 1, 1},  // leading blanks go, inner ones stay
    {"[X-Q-P:prog]x", "PROG", "", 1, 0},           // Q ignored
    {"[X-P-S-Q:prog]x", "PROG", "", 1, 1},         // a third option is never looked at
    {"[X:Prog MiXed Case]x", "PROG", "MiXed Case", 0, 0},
    {"[X -P notes]x", "", "", 1, 0},  // no ":"
    {"[X:prog x", "", "", 0, 0},      // no "]"
    {"[X:", "", "", 0, 0},
    {"[X", "", "", 0, 0},
};

class ProgramLinksTest : public ViewerFixture {
 protected:
  ProgramLinksTest() : ViewerFixture(Adapter::VgaColour, 25) {}
  explicit ProgramLinksTest(int rows) : ViewerFixture(Adapter::VgaColour, rows) {}

  void SetUp() override {
    files.Script("record", "echo \"$*\" >> " + files.root + "/ran");
    files.Write("notrun", "#!/bin/sh\n", false);
  }
  // A book of numbered lines with the given lines put in at their numbers.
  void StartWith(const std::vector<std::pair<int, std::string>>& links, int count = 40) {
    BookBuilder b;
    b.image.SetByte(offset::kPhraseCoding, 0);
    for (int i = 1; i <= count; ++i) b.Line("Line " + std::to_string(i));
    for (const auto& [line, text] : links) b.lines[line - 1] = text;
    Start(b);
  }
  std::string Ran() { return files.Read("ran"); }

  ProgramFiles files;
  EnvironmentOverride path{"PATH", files.root + ":/usr/bin:/bin"};
  EnvironmentOverride tmpdir{"TMPDIR", files.SwapDir()};
};

TEST_F(ProgramLinksTest, LinkSyntax) {
  StartWith({});
  for (const LinkCase& c : kLinkCases) {
    const ParsedLink link = ParseLink(c.line);
    EXPECT_EQ(link.program, c.name) << c.line;
    EXPECT_EQ(link.params, c.params) << c.line;
    EXPECT_EQ(link.noPause, c.noPause != 0) << c.line;
    EXPECT_EQ(link.noSwap, c.noSwap != 0) << c.line;
  }
  const ParsedLink longLink = ParseLink("[X:prog " + std::string(200, 'p') + "]x");
  EXPECT_EQ(longLink.program, "PROG");
  EXPECT_EQ(longLink.params, std::string(80, 'p'));
}

TEST_F(ProgramLinksTest, LinkLinesAreTheTextLinesBeginningWithTheMarker) {
  StartWith({{2, "[X:record]shown"}, {3, " [X:record]not at the start"}, {4, "\x1b[X:rec"}});
  EXPECT_EQ(Row(3), Padded("shown"));
  EXPECT_TRUE(IsLinkLine(*v, 2));
  EXPECT_FALSE(IsLinkLine(*v, 1));
  EXPECT_FALSE(IsLinkLine(*v, 3));
  EXPECT_FALSE(IsLinkLine(*v, 4));  // a picture line
}

TEST_F(ProgramLinksTest, WithoutALinkLineOrProgramTextNothingRuns) {
  for (const char* line : {"Line 2", "[X -P notes]no colon", "[X:record no bracket"}) {
    StartWith({{2, line}, {30, "[X:record below]below the window"}});
    std::vector<uint8_t> before = Snapshot();
    SelectLink(*v);  // no key scripted: a wait would throw
    EXPECT_TRUE(platform.terminalEvents.empty()) << line;
    EXPECT_FALSE(files.Exists("ran")) << line;
    EXPECT_EQ(Snapshot(), before) << line;
  }
}

TEST_F(ProgramLinksTest, OneLinkLineRunsAtOnceAndTheScreenComesBack) {
  StartWith({{5, "[X:record one  two]Run it"}});
  v->topLine = 3;
  DrawStatusBars(*v);
  DrawTextWindow(*v);
  std::vector<uint8_t> before = Snapshot();
  std::string prompt;
  uint8_t promptAttr = 0;
  platform.onReadKey = [&] {
    prompt = Row(25);
    promptAttr = AttrAt(30, 25);
  };
  platform.PushChar(' ');
  SelectLink(*v);
  EXPECT_EQ(Ran(), "one two\n");
  EXPECT_EQ(prompt, Padded(std::string(21, ' ') + "Press any key to return to text viewer"));
  EXPECT_EQ(promptAttr, MakeAttr(14, 0));
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(platform.terminalEvents,
            (std::vector<std::string>{"release", "reclaim", "own screen"}));
  EXPECT_EQ(v->launch.launchResult, 0);
  EXPECT_EQ(v->topLine, 3);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(platform.Screen().cursorHidden);
}

TEST_F(ProgramLinksTest, NoPauseReturnsWithoutAKey) {
  StartWith({{2, "[X -P:record quiet]Run it"}});
  SelectLink(*v);  // no key scripted: a wait would throw
  EXPECT_EQ(Ran(), "quiet\n");
}

TEST_F(ProgramLinksTest, TheBarGoesRoundTheLinkLines) {
  StartWith({{3, "[X:record A]a"}, {6, "[X:record B]b"}, {9, "[X:record C]c"}});
  std::vector<std::string> bottom;
  std::vector<uint8_t> barAttrs;
  platform.onReadKey = [&] {
    bottom.push_back(Row(25));
    barAttrs.push_back(AttrAt(1, 4));  // line 3 is on row 4
  };
  const std::string prompt =
      " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";
  struct Case {
    std::vector<uint8_t> scans;
    uint8_t last;
    std::string ran;
  } cases[] = {
      {{}, 13, "A\n"},
      {{scan::kDown}, 13, "B\n"},
      {{scan::kDown, scan::kRight, scan::kDown}, 'x', "A\n"},  // round from the last
      {{scan::kUp}, 'X', "C\n"},                               // round from the first
      {{scan::kUp, scan::kLeft}, 13, "B\n"},
      {{scan::kDown, scan::kF1}, 27, ""},  // Esc runs nothing
      {{0x70}, 13, "B\n"},  // upper-cased like every key: Alt+F9 (70h) reads as Down
  };
  for (const Case& c : cases) {
    std::filesystem::remove(files.root + "/ran");
    for (uint8_t code : c.scans) platform.PushScan(code);
    platform.PushChar('q');  // ignored
    platform.PushChar(c.last);
    if (c.last != 27) platform.PushChar(' ');  // the return prompt
    SelectLink(*v);
    EXPECT_EQ(files.Exists("ran") ? Ran() : "", c.ran) << c.ran;
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  EXPECT_EQ(bottom[0], prompt);
  EXPECT_EQ(AttrAt(1, 25), v->barAttr);  // the bars are back after the run
  EXPECT_EQ(barAttrs[0], MakeAttr(0, 3));
  EXPECT_EQ(Row(4), Padded("a"));
  EXPECT_EQ(AttrAt(1, 4), v->textAttr);
}

// After a resize the prompt stands on the new bottom row and the bar where
// it was; when the window no longer shows that line, on the first link line.
TEST_F(ProgramLinksTest, TheBarComesBackAfterAResize) {
  StartWith({{3, "[X:record A]a"}, {6, "[X:record B]b"}, {23, "[X:record C]c"}});
  const std::string prompt =
      " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";
  const uint8_t bar = MakeAttr(0, 3);
  platform.PushScan(scan::kDown);
  platform.PushResize(30);
  EXPECT_THROW(SelectLink(*v), NoMoreKeys);
  EXPECT_EQ(Row(30), prompt);
  EXPECT_EQ(Row(29), Padded("Line 28"));
  EXPECT_EQ(AttrAt(1, 7), bar);  // line 6
  EXPECT_EQ(AttrAt(1, 4), v->textAttr);

  platform.PushScan(scan::kDown);
  platform.PushScan(scan::kDown);  // line 23, on row 24
  platform.PushResize(24);         // the window now ends at line 22
  platform.PushChar(13);
  platform.PushChar(' ');
  SelectLink(*v);
  EXPECT_EQ(Ran(), "A\n");
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(ProgramLinksTest, FailedStartsAreReportedInTheMiddle) {
  struct Case {
    std::string link, message;
  } cases[] = {
      {"[X:nosuch]x", "NOSUCH not found.  Press any key."},
      {"[X: ]x", " not found.  Press any key."},
      {"[X:notrun]x", "Cannot execute NOTRUN   Press any key."},
  };
  for (const Case& c : cases) {
    StartWith({{2, c.link}});
    std::vector<std::string> screen;
    platform.onReadKey = [&] {
      for (int row = 1; row <= 25; ++row) screen.push_back(Row(row));
    };
    platform.PushChar(' ');
    SelectLink(*v);
    ASSERT_EQ(screen.size(), 25u);
    const int column = 1 + (80 - static_cast<int>(c.message.size())) / 2;
    EXPECT_EQ(screen[9], Padded(std::string(column - 1, ' ') + c.message));
    EXPECT_EQ(screen[0], Padded(""));
    EXPECT_EQ(Row(3), Padded("Line 2").replace(0, 6, "x     "));  // the book is back
  }
}

class ProgramLinksMonoTest : public ViewerFixture {
 protected:
  ProgramLinksMonoTest() : ViewerFixture(Adapter::VgaMono, 25) {}
};

TEST_F(ProgramLinksMonoTest, PromptAndBarOnAMonochromeScreen) {
  BookBuilder b = NumberedBook(10);
  b.lines[1] = "[X:a]a";
  b.lines[3] = "[X:b]b";
  Start(b);
  uint8_t promptAttr = 0, barAttr = 0;
  platform.onReadKey = [&] {
    promptAttr = AttrAt(1, 25);
    barAttr = AttrAt(1, 3);
  };
  platform.PushChar(27);
  SelectLink(*v);
  EXPECT_EQ(promptAttr, MakeAttr(0, 7));
  EXPECT_EQ(barAttr, MakeAttr(0, 7));
  EXPECT_TRUE(platform.terminalEvents.empty());
}

TEST_F(ProgramLinksTest, AFailedStartIsPaintedAgainAfterAResize) {
  StartWith({{2, "[X:nosuch]x"}});
  // What screen memory holds below row 25 must not show on the larger screen.
  for (int row = 26; row <= 30; ++row)
    for (int column = 1; column <= 80; ++column) platform.Screen().Char(column, row) = 'Z';
  platform.PushResize(30);
  EXPECT_THROW(SelectLink(*v), NoMoreKeys);
  EXPECT_EQ(Row(10).find("NOSUCH not found.  Press any key."), 23u);
  for (int row = 11; row <= 30; ++row) EXPECT_EQ(Row(row), Padded("")) << row;
}

// A book read in place, as a book program reads its own: the swap file
// holds the descriptor's head, the one part held in memory of its own (the
// rest is constant data), and the run comes back without a fault.
TEST_F(ProgramLinksTest, ABookReadInPlaceSwapsOnlyWhatItHolds) {
  files.Script("size", "stat -c %s \"$TMPDIR\"/* > " + files.root + "/ran");
  BookBuilder b = NumberedBook(10);
  b.lines[1] = "[X:size]swap size";
  const BookImage built = b.Build();
  const std::vector<uint8_t> linked(built.bytes.begin(), built.bytes.end());
  image = std::make_unique<BookImage>(BookImage::InPlace(linked.data()));
  InitScreenLayer(screen);
  v = std::make_unique<ViewerState>(screen, *image);
  StartUp(*v, {});
  platform.PushChar(' ');
  SelectLink(*v);
  EXPECT_EQ(v->launch.launchResult, 0);
  EXPECT_EQ(Ran(), std::to_string(kChangedDescriptorSize) + "\n");
  EXPECT_TRUE(std::filesystem::is_empty(files.SwapDir()));
}

class ProgramLinks50Test : public ProgramLinksTest {
 protected:
  ProgramLinks50Test() : ProgramLinksTest(50) {}
};

TEST_F(ProgramLinks50Test, AFiftyRowViewerComesBackAtFifty) {
  StartWith({{45, "[X:record fifty]x"}}, 60);
  ASSERT_EQ(v->screenRows, 50);
  // The program leaves a graphics mode behind: text mode gives 25 rows,
  // and the 8x8 font then 50 again.
  platform.onReadKey = [&] { platform.videoMode = 0x12; };
  platform.PushChar(' ');
  SelectLink(*v);
  EXPECT_EQ(platform.videoMode, 3);
  EXPECT_EQ(Ran(), "fifty\n");
  EXPECT_EQ(v->screenRows, 50);
  EXPECT_EQ(Row(49), Padded("Line 48"));
}

}  // namespace
}  // namespace tome
