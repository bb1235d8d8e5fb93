/*
 * Runs start-up, and in places the main loop and shutdown, on a fake platform and checks the state
 * and screen that result. Book settings such as scheme number and colours go into a BookBuilder;
 * Start then builds the image and runs StartUp, while Prepare stops short of it so that a test can
 * set something first or call a single step such as ApplyColourScheme alone. Where a menu opens at
 * start, the key that leaves it is pushed before Start. Derived fixtures choose a monochrome or
 * CGA adapter, or set up directories and PATH for the help file lookup.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "screen/primitives.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/colour_schemes.h"
#include "viewer/help_file.h"
#include "viewer/main_loop.h"
#include "viewer/prompts.h"
#include "viewer/shutdown.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// The five attributes of a scheme: text, emphasis 1..3, bar.
struct Attrs {
  uint8_t text, emph1, emph2, emph3, bar;
  // Lets one EXPECT_EQ compare all five attributes, with PrintTo showing both sets when they
  // differ.
  bool operator==(const Attrs&) const = default;
};

// The values are matched to the fields of Attrs by position, so the order here must follow the
// declaration, with the bar last.
Attrs Of(const ViewerState& v) {
  return {v.textAttr, v.emph1Attr, v.emph2Attr, v.emph3Attr, v.barAttr};
}

// The casts to int are needed because a uint8_t would be streamed as a character, not as a hex
// number.
void PrintTo(const Attrs& a, std::ostream* os) {
  *os << std::hex << int(a.text) << " " << int(a.emph1) << " " << int(a.emph2) << " "
      << int(a.emph3) << " " << int(a.bar);
}

// The book's own colours (scheme 1), chosen to differ from every built-in value.
BookBuilder ColouredBook(uint8_t scheme) {
  BookBuilder b;
  b.image.SetByte(offset::kSchemeNumber, scheme);
  b.image.SetByte(offset::kBarColour, 0x2A);
  b.image.SetByte(offset::kTextColour, 0x3B);
  b.image.SetByte(offset::kEmph1Colour, 0x4C);
  b.image.SetByte(offset::kEmph2Colour, 0x5D);
  b.image.SetByte(offset::kEmph3Colour, 0x6E);
  b.Line("text");
  return b;
}

class StartUpTest : public ViewerFixture {};

TEST_F(StartUpTest, EveryScheme) {
  // Indexed by scheme number. Entry 1 repeats the colours that ColouredBook stores in the book, so
  // the two must be changed together.
  const Attrs expected[19] = {
      {0x07, 0x0E, 0x0A, 0x0F, 0x70}, {0x3B, 0x4C, 0x5D, 0x6E, 0x2A},
      {0x07, 0x0C, 0x0E, 0x0A, 0x40}, {0x07, 0x0E, 0x0F, 0x03, 0x80},
      {0x07, 0x0F, 0x0E, 0x03, 0x1E}, {0x0F, 0x0E, 0x0B, 0x0A, 0x4F},
      {0x02, 0x03, 0x0E, 0x0F, 0x80}, {0x0E, 0x0F, 0x0A, 0x0B, 0x1F},
      {0x03, 0x0F, 0x0E, 0x04, 0x90}, {0x03, 0x0F, 0x02, 0x04, 0x30},
      {0x1F, 0x1E, 0x1A, 0x1C, 0x90}, {0x1F, 0x1E, 0x1A, 0x13, 0x70},
      {0x1F, 0x1E, 0x1A, 0x1B, 0x30}, {0x1E, 0x1F, 0x1B, 0x17, 0x70},
      {0x1A, 0x1F, 0x1E, 0x1B, 0x90}, {0x9F, 0x9E, 0x9A, 0x9B, 0x70},
      {0x5E, 0x5F, 0x5A, 0x5B, 0x40}, {0x8F, 0x8E, 0x8A, 0x8B, 0x70},
      {0xF0, 0xF1, 0xF4, 0xF2, 0x70},
  };
  BookBuilder b = ColouredBook(0);
  Prepare(b);
  for (int n = 0; n <= 18; ++n) {
    ApplyColourScheme(*v, static_cast<uint8_t>(n));
    EXPECT_EQ(Of(*v), expected[n]) << "scheme " << n;
    // The reader holds a text attribute too, which has to follow each change of scheme.
    EXPECT_EQ(v->reader.textAttr, v->textAttr);
  }
  // A number above 18 gives the same colours as scheme 18.
  ApplyColourScheme(*v, 200);
  EXPECT_EQ(Of(*v), expected[18]);
}

TEST_F(StartUpTest, BooksSchemeAtStartAndMarkedBlockColour) {
  for (int n = 0; n <= 18; ++n) {
    BookBuilder b = ColouredBook(static_cast<uint8_t>(n));
    Start(b);
    EXPECT_EQ(v->markAttr, 0x70) << n;
    // Schemes 4 and 7 have the bars 1Eh and 1Fh, which share background 1 with the usual prompt
    // 1Fh; there the prompt is 0Fh instead.
    EXPECT_EQ(v->promptAttr, n == 4 || n == 7 ? 0x0F : 0x1F) << n;
    EXPECT_EQ(v->hitAttr, 0x30);
    EXPECT_EQ(AttrAt(1, 2), v->textAttr);
    EXPECT_EQ(AttrAt(1, 1), v->barAttr);
  }
  BookBuilder greyText = ColouredBook(1);
  greyText.image.SetByte(offset::kTextColour, 0x71);  // background 7, as the mark's
  Start(greyText);
  EXPECT_EQ(v->markAttr, 0x07);

  BookBuilder high = ColouredBook(77);  // above 18: scheme 18
  Start(high);
  EXPECT_EQ(v->textAttr, 0xF0);
}

// The scheme is read only for accepted cases, but argStatus is compared for all of them. In the
// table it is the position of the first bad character, counted from 1, so "$1G" gives 3. It stays
// 0 for a number that converts but is out of range, such as 19, so 0 alone does not mean accepted.
struct ArgumentCase {
  std::vector<std::string> args;
  bool accepted;
  int scheme;  // the scheme in force when accepted
  int argStatus;
};

// Names each case by its arguments in test output.
void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << "args";
  for (const std::string& a : c.args) *os << " \"" << a << "\"";
}

// The same as a test name: letters and digits as they stand, other
// characters by name, the arguments joined by "_then_".
std::string ArgumentsName(const ArgumentCase& c) {
  // Keeps a case without arguments apart from one whose single argument is an empty string, which
  // is named "empty". GoogleTest requires the names within a suite to be unique.
  if (c.args.empty()) return "no_argument";
  std::string name;
  for (const std::string& a : c.args) {
    if (!name.empty()) name += "_then_";
    if (a.empty()) name += "empty";
    for (char ch : a) {
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // can hold.
      if (std::isalnum(static_cast<unsigned char>(ch)))
        name += ch;
      else if (ch == '$')
        name += "dollar";
      else if (ch == '+')
        name += "plus";
      else if (ch == '-')
        name += "minus";
      else
        name += "blank";
    }
  }
  return name;
}

class ArgumentTest : public ViewerFixture, public ::testing::WithParamInterface<ArgumentCase> {};

// Only the first six characters count, so "00000019" is read as 000000 and gives scheme 0. "$12"
// is hexadecimal and gives 18, "018" is decimal despite its leading zero, and a second argument is
// ignored. With no argument the book's own scheme 5 stands.
TEST_P(ArgumentTest, ConvertsTheFirstSixCharacters) {
  const ArgumentCase& c = GetParam();
  BookBuilder b = ColouredBook(5);
  Prepare(b);
  try {
    StartUp(*v, c.args);
    // StartUp ends the program by throwing ProgramEnded, so returning here with an argument that
    // should be rejected is a failure.
    ASSERT_TRUE(c.accepted);
    // A second state, given the scheme directly, supplies the expected colours, so the table needs
    // only scheme numbers.
    ViewerState reference(screen, *image);
    ApplyColourScheme(reference, static_cast<uint8_t>(c.scheme));
    EXPECT_EQ(Of(*v), Of(reference));
    EXPECT_TRUE(platform.normalScreen.empty());
  } catch (const ProgramEnded& e) {
    ASSERT_FALSE(c.accepted);
    EXPECT_EQ(e.exitCode, 0);
    EXPECT_EQ(platform.normalScreen, (std::vector<std::string>{"", "Valid colours 0..18"}));
    EXPECT_EQ(Row(2).substr(0, 19), "Valid colours 0..18");
  }
  // Checked on both paths: v belongs to the fixture and outlives the exception.
  EXPECT_EQ(v->argStatus, c.argStatus);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, ArgumentTest,
    ::testing::Values(ArgumentCase{{}, true, 5, 0}, ArgumentCase{{"18"}, true, 18, 0},
                      ArgumentCase{{"018"}, true, 18, 0}, ArgumentCase{{"$12"}, true, 18, 0},
                      ArgumentCase{{"0"}, true, 0, 0}, ArgumentCase{{" +7"}, true, 7, 0},
                      ArgumentCase{{"00000019"}, true, 0, 0}, ArgumentCase{{"5", "x"}, true, 5, 0},
                      ArgumentCase{{"19"}, false, 0, 0}, ArgumentCase{{"-1"}, false, 0, 0},
                      ArgumentCase{{"256"}, false, 0, 0}, ArgumentCase{{"1x"}, false, 0, 2},
                      ArgumentCase{{"x"}, false, 0, 1}, ArgumentCase{{""}, false, 0, 1},
                      ArgumentCase{{"$1G"}, false, 0, 3}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return ArgumentsName(info.param); });

class MonoStartUpTest : public ViewerFixture {
 protected:
  MonoStartUpTest() : ViewerFixture(Adapter::Mda) {}
};

// The book asks for scheme 5, but on this adapter the colours of scheme 0 apply, with all three
// emphases set to 0Eh. An argument still wins over that: "10" gives the text attribute 1Fh of
// scheme 10.
TEST_F(MonoStartUpTest, SchemeZeroWithYellowEmphasesAndTheArgumentStillApplies) {
  BookBuilder b = ColouredBook(5);
  Start(b);
  EXPECT_EQ(Of(*v), (Attrs{0x07, 0x0E, 0x0E, 0x0E, 0x70}));
  EXPECT_EQ(v->videoClass, kClassMono);
  EXPECT_EQ(v->hitAttr, 0x70);
  EXPECT_EQ(v->promptAttr, 0x0F);

  BookBuilder again = ColouredBook(5);
  Start(again, {"10"});
  EXPECT_EQ(v->textAttr, 0x1F);
}

TEST_F(StartUpTest, VideoSetUp) {
  BookBuilder b = NumberedBook(3);
  // Set before Start so that StartUp finds a graphics mode and has to switch to text mode 3.
  platform.videoMode = 0x12;  // a graphics mode
  Start(b);
  EXPECT_EQ(VideoMode(screen), 3);
  EXPECT_EQ(v->screenRows, 25);
  EXPECT_EQ(v->videoClass, kClassEgaVga);
  // With blinking off, the top bit of an attribute selects a bright background, as in the text
  // attribute 9Fh of scheme 15.
  EXPECT_FALSE(screen.memory().blink);
  EXPECT_TRUE(screen.memory().cursorHidden);
  EXPECT_EQ(v->topLine, 1);
  EXPECT_EQ(Row(2), Padded("Line 1"));
}

TEST_F(StartUpTest, ShutDownGivesTheScreenBack) {
  BookBuilder b = NumberedBook(3);
  // Prepare and StartUp are called separately so that the console attribute can be set between
  // them. ShutDown must restore that value and clear the screen in it.
  Prepare(b);
  screen.textAttr = 0x1E;  // the console attribute found at start
  StartUp(*v, {});
  ShutDown(*v);
  EXPECT_TRUE(screen.memory().blink);
  EXPECT_FALSE(screen.memory().cursorHidden);
  EXPECT_EQ(screen.textAttr, 0x1E);
  EXPECT_EQ(Row(2), Padded(""));
  EXPECT_EQ(AttrAt(1, 2), 0x1E);
}

class CgaStartUpTest : public ViewerFixture {
 protected:
  CgaStartUpTest() : ViewerFixture(Adapter::Cga) {}
};

TEST_F(CgaStartUpTest, BlinkingOffAgainAfterEachScroll) {
  BookBuilder b = NumberedBook(40);
  Start(b);
  EXPECT_EQ(v->videoClass, kClassCga);
  EXPECT_EQ(v->cgaScrollFix, 1);
  EXPECT_EQ(platform.lastPort3D8, 0x09);
  // Cleared so that the value written at start-up cannot satisfy the check after the scroll.
  platform.lastPort3D8 = 0;
  platform.PushScan(0x50);  // Down scrolls the window
  // Keys are read in the order pushed, so the scroll happens first and Q then ends the loop.
  platform.PushChar('Q');
  MainLoop(*v);
  EXPECT_EQ(platform.lastPort3D8, 0x09);
}

TEST_F(StartUpTest, MenuEntriesPaddedToTheLongest) {
  BookBuilder b = NumberedBook(10);
  b.Menu({"Intro   ", "Twelve chars  ", "A"});
  b.Sections({1, 4, 7});
  platform.PushChar('C');  // the menu opens at start; C leaves it
  Start(b);
  // Trailing blanks do not count: the second entry is stored with 14 characters but measures 12,
  // and the shorter ones are padded to that width.
  EXPECT_EQ(v->menuWidth, 12);
  EXPECT_EQ(image->MenuEntryText(1), "Intro       ");
  EXPECT_EQ(image->MenuEntryText(2), "Twelve chars");
  EXPECT_EQ(image->MenuEntryText(3), "A           ");

  // A count beyond the 56 slots touches nothing past them.
  BookBuilder over = NumberedBook(10);
  over.image.SetByte(offset::kMenuCount, 200);
  Prepare(over);
  const uint16_t split = image->SplitLine();
  PadMenuEntries(*v);
  EXPECT_EQ(image->SplitLine(), split);
  EXPECT_EQ(image->LineOffset(1), 0);
}

// A menu of one entry does not open at start, so no key is pushed first.
TEST_F(StartUpTest, OneMenuEntryStartsInTheText) {
  BookBuilder b = NumberedBook(10);
  b.Menu({"Only"});
  b.Sections({1});
  Start(b);
  EXPECT_EQ(Row(2), Padded("Line 1"));
  EXPECT_EQ(Row(1).substr(0, 9), "Test Book");
}

TEST_F(StartUpTest, BoxColoursAndBottomRow) {
  BookBuilder b = NumberedBook(3);
  Start(b);
  int fg = 0, bg = 0;
  EXPECT_TRUE(BoxColours(*v, fg, bg));
  EXPECT_EQ(fg, 15);
  EXPECT_EQ(bg, 1);
  ClearBottomRow(*v);
  EXPECT_EQ(Row(25), Padded(""));
  EXPECT_EQ(AttrAt(80, 25), v->textAttr);
  // The whole high half of the attribute is the background, top bit included, so 9Fh gives 9 and
  // not 1.
  EXPECT_EQ(BackgroundOf(0x9F), 9);
}

// The help file is looked up in the current directory, then along PATH.
class HelpFileTest : public ViewerFixture {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    root = fs::temp_directory_path() / ("tome-help-" + std::to_string(getpid()));
    fs::create_directories(root / "cwd");
    // A PATH directory whose full path is longer than 80 characters.
    deep = root / std::string(50, 'd') / std::string(50, 'e');
    fs::create_directories(deep);
    oldCwd = fs::current_path();
    fs::current_path(root / "cwd");
    const char* path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer be valid after setenv.
    oldPath = path ? path : "";
    // PATH holds just this one directory, so a help file elsewhere on the machine cannot affect
    // the result.
    setenv("PATH", deep.c_str(), 1);
  }
  void TearDown() override {
    // The old directory is restored before the tree is removed, so the process is not left in a
    // deleted directory.
    fs::current_path(oldCwd);
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(root);
  }
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // function returns.
  static void Touch(const fs::path& p) { std::ofstream(p) << "help\n"; }

  fs::path root, deep, oldCwd;
  std::string oldPath;
};

TEST_F(HelpFileTest, CurrentDirectoryFirstThenPath) {
  BookBuilder none = NumberedBook(3);
  Start(none);
  EXPECT_EQ(v->helpFound, kHelpNotLookedUp);  // start-up leaves it for later
  EXPECT_FALSE(HelpFound(*v));
  EXPECT_EQ(HelpFilePath(*v), "");

  Touch(deep / "HELP.DOC");
  BookBuilder inPath = NumberedBook(3);
  // Each Start makes a new state with the lookup still to be done; this is how the file created
  // just before comes to be found.
  Start(inPath);
  EXPECT_TRUE(HelpFound(*v));
  EXPECT_EQ(HelpFilePath(*v), (deep / "HELP.DOC").string());  // kept whole, however long
  EXPECT_GT(v->helpPath.size(), 80u);

  // A name of another case in an earlier directory comes before the exact
  // name in a later one; empty PATH entries change nothing.
  Touch(root / "cwd" / "help.doc");
  setenv("PATH", (std::string("::") + deep.string() + ":").c_str(), 1);
  BookBuilder inCwd = NumberedBook(3);
  Start(inCwd);
  EXPECT_TRUE(HelpFound(*v));
  EXPECT_EQ(HelpFilePath(*v), (root / "cwd" / "help.doc").string());
}

}  // namespace
}  // namespace tome
