/*
 * Drives the reader's main loop with queued keys and then checks the top line, the sideways shift
 * and the drawn rows. Run adds a Q, which makes MainLoop return with the viewer intact, so a test
 * can push more keys and go on from there; At sets the top line directly when a test needs a
 * certain start. Answering yes to the quit question is different, as it ends the program through
 * ProgramEnded. SectionTest uses the same helpers for books with a section table.
 */
#include <gtest/gtest.h>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/main_loop.h"
#include "viewer/sections.h"

namespace tome {
namespace {

class NavigationTest : public ViewerFixture {
 protected:
  NavigationTest() = default;
  explicit NavigationTest(Adapter adapter) : ViewerFixture(adapter) {}

  // Puts the window at a line as the loop would have left it.
  void At(int line) {
    v->topLine = static_cast<uint16_t>(line);
  }
  // Runs the loop over the keys pushed so far and a final Q.
  void Run() {
    platform.PushChar('Q');
    MainLoop(*v);
    // A key left in the queue means that the loop ended before the final Q.
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  void Key(uint8_t ascii) { platform.PushChar(ascii); }
  void Scan(uint8_t code) { platform.PushScan(code); }
};

// 25 rows leave rows 2 to 24, 23 lines, for the text. A page step is 22, so the last line of one
// page is the first of the next.
TEST_F(NavigationTest, PageDownStepsByTheWindowLessOne) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  Scan(scan::kPgDn);
  Run();
  EXPECT_EQ(v->topLine, 23);
  EXPECT_EQ(v->linesAbove(), 22);
  EXPECT_EQ(Row(2), Padded("Line 23"));
  EXPECT_EQ(Row(24), Padded("Line 45"));
  Scan(scan::kPgDn);
  Scan(scan::kPgDn);
  Scan(scan::kPgDn);
  Run();
  EXPECT_EQ(v->topLine, 89);  // 67 + 22 = 89 < 100; from 89, 111 is not
  Scan(scan::kPgDn);
  Run();
  EXPECT_EQ(v->topLine, 89);
  EXPECT_EQ(Row(13), Padded("Line 100"));
  EXPECT_EQ(Row(14), Padded(""));  // the last page is partly empty
}

TEST_F(NavigationTest, PageUp) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  const struct { int from, to; } cases[] = {{20, 1}, {23, 1}, {24, 2}, {1, 1}, {60, 38}};
  for (const auto& c : cases) {
    At(c.from);
    Scan(scan::kPgUp);
    Run();
    EXPECT_EQ(v->topLine, c.to) << "from " << c.from;
    EXPECT_EQ(v->linesAbove(), c.to - 1);
  }
}

TEST_F(NavigationTest, HomeAndEnd) {
  BookBuilder b = NumberedBook(500);
  Start(b);
  Scan(scan::kEnd);
  Run();
  // End puts the last line on the bottom row: 500 - 22 = 478.
  EXPECT_EQ(v->topLine, 478);
  EXPECT_EQ(Row(24), Padded("Line 500"));
  Scan(scan::kHome);
  Run();
  EXPECT_EQ(v->topLine, 1);
  Scan(0x76);  // Ctrl+PgDn, upper-cased to Shift+F3's row
  Run();
  EXPECT_EQ(v->topLine, 478);
  Scan(scan::kCtrlPgUp);
  Run();
  EXPECT_EQ(v->topLine, 1);

  // 23 lines fill the window exactly, so none of these keys can move it.
  BookBuilder small = NumberedBook(23);
  Start(small);
  Scan(scan::kEnd);
  Scan(scan::kPgDn);
  Scan(scan::kDown);
  Key(' ');
  Run();
  EXPECT_EQ(v->topLine, 1);
}

TEST_F(NavigationTest, LineSteps) {
  BookBuilder b = NumberedBook(50);
  Start(b);
  Scan(scan::kDown);
  Key(' ');
  Run();
  EXPECT_EQ(v->topLine, 3);
  EXPECT_EQ(Row(2), Padded("Line 3"));
  EXPECT_EQ(Row(24), Padded("Line 25"));
  Scan(scan::kUp);
  Run();
  EXPECT_EQ(v->topLine, 2);
  EXPECT_EQ(Row(2), Padded("Line 2"));
  EXPECT_EQ(Row(3), Padded("Line 3"));
  EXPECT_EQ(Row(24), Padded("Line 24"));

  At(28);  // lineCount - 22: the last line is on the bottom row
  Scan(scan::kDown);
  Scan(scan::kPgDn);
  Run();
  EXPECT_EQ(v->topLine, 28);

  At(1);
  Scan(scan::kUp);
  Run();
  EXPECT_EQ(v->topLine, 1);
}

// The right limit is tested before the step is added, not after: 185 + 8 gives 193, while from 186
// nothing moves. Steps to the left stop at 0, as 5 - 8 does.
TEST_F(NavigationTest, ShiftsStayWithinTheirLimits) {
  BookBuilder b = NumberedBook(5);
  Start(b);
  const struct {
    int from;
    bool extended;
    uint8_t code;
    int to;
  } cases[] = {
      {185, true, scan::kRight, 186},   {186, true, scan::kRight, 186},
      {185, false, '\t', 193},          {186, false, '\t', 186},
      {185, true, scan::kShiftF1, 193}, {186, true, scan::kCtrlRight, 186},
      {5, true, scan::kCtrlLeft, 0},    {7, true, scan::kDel, 0},
      {9, true, scan::kShiftTab, 1},    {0, true, scan::kLeft, 0},
      {3, true, scan::kLeft, 2},        {0, true, scan::kCtrlLeft, 0},
  };
  for (const auto& c : cases) {
    v->hShift = static_cast<uint8_t>(c.from);
    if (c.extended) {
      Scan(c.code);
    } else {
      Key(c.code);
    }
    Run();
    EXPECT_EQ(v->hShift, c.to) << "from " << c.from << " key " << int(c.code);
  }
  v->hShift = 0;
  Scan(scan::kRight);
  Run();
  // Shifted by one, the text begins with "ine 1", and its first cell is replaced by the mark of a
  // shifted window.
  EXPECT_EQ(Row(2).substr(0, 6), "\xAEne 1 ");
}

// Upper-casing takes 0x20 off codes in the range of the small letters, extended ones included:
// 0x71 becomes 0x51, the code of page down.
TEST_F(NavigationTest, UpperCasingReachesExtendedRows) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  Scan(0x71);  // Alt+F10, as PgDn
  Run();
  EXPECT_EQ(v->topLine, 23);
  Scan(0x68);  // Alt+F1, as Up
  Run();
  EXPECT_EQ(v->topLine, 22);
  Scan(0x67);  // Ctrl+F10, as Home
  Run();
  EXPECT_EQ(v->topLine, 1);
}

TEST_F(NavigationTest, QEndsTheLoopOnlyAsAnOrdinaryKey) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  Scan(0x51);  // PgDn has the code of Q
  Key('q');
  // Run is not used here, as its own Q would stay in the queue after the q has ended the loop.
  MainLoop(*v);
  EXPECT_EQ(v->topLine, 23);
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(NavigationTest, Bookmark) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  Key(0x13);  // Ctrl+S with no bookmark
  Run();
  EXPECT_EQ(v->topLine, 1);

  At(30);
  v->hShift = 16;
  Key('s');
  Scan(scan::kPgDn);
  // After these two keys both the line, 52, and the shift, 8, differ from the bookmark, so the
  // recall has to restore both.
  Scan(scan::kCtrlLeft);
  Run();
  EXPECT_EQ(v->topLine, 52);
  EXPECT_EQ(v->hShift, 8);
  Key(0x13);
  Run();
  EXPECT_EQ(v->topLine, 30);
  EXPECT_EQ(v->linesAbove(), 29);
  EXPECT_EQ(v->hShift, 16);
  EXPECT_EQ(Row(2).substr(0, 1), "\xAE");
}

class SectionTest : public NavigationTest {
 protected:
  void StartWithSections(const std::vector<uint16_t>& firsts, int lines = 120) {
    BookBuilder b = NumberedBook(lines);
    b.Sections(firsts);
    Start(b);
  }
  int After(int from, uint8_t key) {
    At(from);
    Key(key);
    Run();
    return v->topLine;
  }
};

// Minus goes to the start of the current section, or from there to the one before: 50 gives 40, 40
// gives 5, and 5 stays.
TEST_F(SectionTest, ThreeSections) {
  StartWithSections({5, 40, 90});
  EXPECT_EQ(After(10, '+'), 40);
  EXPECT_EQ(After(40, '+'), 90);
  EXPECT_EQ(After(95, '+'), 95);
  EXPECT_EQ(After(50, '-'), 40);
  EXPECT_EQ(After(40, '-'), 5);
  EXPECT_EQ(After(5, '-'), 5);

  At(95);
  EXPECT_EQ(SectionStart(*v), 90);
  // SectionStart also sets sectionIndex, so the index is read after that call.
  EXPECT_EQ(v->sectionIndex, 3);
  EXPECT_EQ(SectionEnd(*v), 120);
  At(39);
  EXPECT_EQ(SectionStart(*v), 5);
  EXPECT_EQ(v->sectionIndex, 1);
  EXPECT_EQ(SectionEnd(*v), 39);
}

TEST_F(SectionTest, BeforeTheFirstSection) {
  StartWithSections({5, 40, 90});
  At(2);
  EXPECT_EQ(SectionStart(*v), 5);
  EXPECT_EQ(v->sectionIndex, 0);
  EXPECT_EQ(SectionEnd(*v), 39);
  EXPECT_EQ(After(2, '+'), 5);
  EXPECT_EQ(After(3, '-'), 1);
}

TEST_F(SectionTest, OneSectionAndNone) {
  StartWithSections({10});
  EXPECT_EQ(After(50, '-'), 1);
  EXPECT_EQ(After(10, '-'), 1);
  EXPECT_EQ(After(10, '+'), 10);
  EXPECT_EQ(After(70, '+'), 70);

  StartWithSections({});
  EXPECT_EQ(After(50, '+'), 50);
  EXPECT_EQ(After(50, '-'), 1);
  At(50);
  EXPECT_EQ(SectionStart(*v), 1);
  EXPECT_EQ(SectionEnd(*v), 120);
}

TEST_F(SectionTest, MalformedTablesStayInsideTheBook) {
  // Not ascending, pointing past the end and at line 0.
  StartWithSections({60, 10, 9000, 0, 30}, 100);
  for (int from : {1, 10, 30, 59, 60, 100}) {
    for (uint8_t key : {'+', '-'}) {
      const int to = After(from, key);
      EXPECT_GE(to, 1);
      EXPECT_LE(to, 100);
      At(from);
      EXPECT_GE(SectionStart(*v), 1);
      EXPECT_LE(SectionStart(*v), 100);
      EXPECT_GE(SectionEnd(*v), 1);
      EXPECT_LE(SectionEnd(*v), 100);
    }
  }

  // A count above 140 is read as 140; the filler words point far past the end.
  BookBuilder b = NumberedBook(100);
  b.image.SetByte(offset::kSectionCount, 255);
  Start(b);
  EXPECT_EQ(After(1, '+'), 100);
  At(1);
  SectionStart(*v);
  EXPECT_LE(v->sectionIndex, 140);
}

TEST_F(NavigationTest, EmptyAndOversizedBooks) {
  BookBuilder empty;
  Start(empty);
  EXPECT_EQ(v->lineCount, 0);
  for (uint8_t code : {scan::kPgDn, scan::kEnd, scan::kDown, scan::kUp, scan::kPgUp}) Scan(code);
  Key('+');
  Key('-');
  Run();
  EXPECT_EQ(v->topLine, 1);
  EXPECT_EQ(Row(25).substr(3, 10), "    0 100%");

  BookBuilder big = NumberedBook(3);
  Prepare(big);
  // The count is changed between Prepare and StartUp, because StartUp takes it from the image and
  // limits it to kLinesMax.
  image->SetWord(offset::kLineCount, 20000);
  StartUp(*v, {});
  EXPECT_EQ(v->lineCount, kLinesMax);
  Scan(scan::kEnd);
  Run();
  EXPECT_EQ(v->topLine, kLinesMax - 22);
}

TEST_F(NavigationTest, ColourCycling) {
  BookBuilder b = NumberedBook(10);
  b.image.SetByte(offset::kSchemeNumber, 18);
  Start(b);
  EXPECT_EQ(v->textAttr, 0xF0);
  Scan(scan::kAltC);
  Run();
  EXPECT_EQ(image->Byte(offset::kSchemeNumber), 0);
  EXPECT_EQ(v->textAttr, 0x07);
  EXPECT_EQ(AttrAt(1, 2), 0x07);
  EXPECT_EQ(AttrAt(1, 1), 0x70);
  Scan(scan::kAltC);
  Scan(scan::kAltC);
  Scan(scan::kAltC);
  Scan(scan::kAltC);
  Run();
  EXPECT_EQ(image->Byte(offset::kSchemeNumber), 4);
  EXPECT_EQ(v->barAttr, 0x1E);
  EXPECT_EQ(v->promptAttr, 0x0F);
  EXPECT_EQ(AttrAt(1, 25), 0x1E);
}

TEST_F(NavigationTest, ColourCyclingGoesOnFromTheBooksScheme) {
  BookBuilder b = NumberedBook(10);
  b.image.SetByte(offset::kSchemeNumber, 3);
  Start(b, {"10"});
  // The argument changes the colour at the start, but Alt+C counts on from the book's own number,
  // 3 to 4.
  EXPECT_EQ(v->textAttr, 0x1F);
  Scan(scan::kAltC);
  Run();
  EXPECT_EQ(image->Byte(offset::kSchemeNumber), 4);
  EXPECT_EQ(v->barAttr, 0x1E);
}

class MonoNavigationTest : public NavigationTest {
 protected:
  MonoNavigationTest() : NavigationTest(Adapter::Mda) {}
};

TEST_F(MonoNavigationTest, NoColourCyclingOnMonochrome) {
  BookBuilder b = NumberedBook(10);
  b.image.SetByte(offset::kSchemeNumber, 5);
  Start(b);
  Scan(scan::kAltC);
  Run();
  EXPECT_EQ(image->Byte(offset::kSchemeNumber), 5);
  EXPECT_EQ(v->textAttr, 0x07);
}

TEST_F(NavigationTest, QuitConfirmation) {
  BookBuilder b = NumberedBook(10);
  Start(b);
  const std::string bar = Row(25);
  Key(27);
  Scan(scan::kDown);  // extended keys are ignored by the question
  Key('x');
  Key('n');
  Run();
  EXPECT_EQ(Row(25), bar);
  EXPECT_TRUE(screen.memory().cursorHidden);

  // Enter counts as yes here, unlike in the menu's quit box, which ignores it. A yes leaves
  // MainLoop by exception, so a normal return is a failure.
  for (uint8_t answer : {uint8_t('y'), uint8_t(13)}) {
    Key(27);
    Key(answer);
    try {
      MainLoop(*v);
      ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnded& e) {
      EXPECT_EQ(e.exitCode, 0);
    }
    EXPECT_EQ(Row(1), Padded(""));  // ShutDown cleared the screen
  }
}

TEST_F(NavigationTest, QuitQuestionOnTheBottomRow) {
  BookBuilder b = NumberedBook(10);
  Start(b);
  Key(27);
  try {
    MainLoop(*v);
  } catch (const NoMoreKeys&) {
  }
  EXPECT_EQ(Row(25).substr(0, 17), "  Quit? (Y/N) Y  ");
  EXPECT_EQ(AttrAt(1, 25), 0x07);
  // The cursor stands on the Y offered as the answer, the fifteenth cell of the text.
  EXPECT_EQ(screen.memory().cursorColumn, 15);
  EXPECT_EQ(screen.memory().cursorRow, 25);
}

TEST_F(NavigationTest, F10AndMWithOneMenuEntryDoNothing) {
  BookBuilder b = NumberedBook(50);
  b.Menu({"Only"});
  b.Sections({1});
  // No key is queued for a menu: if one entry were enough to open it at the start, this call would
  // run out of keys.
  Start(b);
  const std::string top = Row(2);
  Scan(scan::kF10);
  Key('m');
  Run();
  EXPECT_EQ(Row(2), top);
  EXPECT_EQ(v->key, 'Q');
}

TEST_F(NavigationTest, ResizeTakesTheNewRowCount) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  platform.PushResize(50);
  Run();
  EXPECT_EQ(v->screenRows, 50);
  EXPECT_EQ(Row(49), Padded("Line 48"));
  EXPECT_EQ(Row(50).substr(0, 13), " L:   48  48%");
  EXPECT_EQ(screen.windowY2, 50);
  Scan(scan::kPgDn);
  Run();
  EXPECT_EQ(v->topLine, 48);

  platform.PushResize(25);
  Run();
  EXPECT_EQ(v->screenRows, 25);
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
  EXPECT_EQ(Row(24), Padded("Line 70"));
}

TEST_F(NavigationTest, ResizeTakenByAnotherKeyLoopIsStillNoticed) {
  BookBuilder b = NumberedBook(100);
  Start(b);
  Key(27);  // the quit question reads the resize and ignores it
  platform.PushResize(50);
  Key('n');
  // The main loop does not get the resize key in this run, so it cannot rely on that key alone to
  // notice the new size.
  Run();
  EXPECT_EQ(v->screenRows, 50);
  EXPECT_EQ(Row(50).substr(0, 4), " L: ");
  EXPECT_EQ(Row(49), Padded("Line 48"));
}

}  // namespace
}  // namespace tome
