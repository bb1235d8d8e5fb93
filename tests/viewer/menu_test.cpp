/*
 * Opens menus over a scripted keyboard and reads the result back from the screen cells. A test
 * builds a book, changes bytes of its image if needed, starts it with the opening menu cancelled,
 * queues keys and calls OpenMenu. When the queue runs out, NoMoreKeys breaks out of the key wait
 * and leaves the menu on screen for checking; an ended program arrives as ProgramEnded. The
 * current entry lives in the viewer and survives these openings, so steps within a test build on
 * each other. Derived fixtures cover 50 rows, 24 rows and a monochrome adapter.
 */
#include "viewer/menu.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/menu_layout.h"

namespace tome {
namespace {

const std::string kPrompt =
    " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ";
// The left piece is 20 cells and the right one 19, which with the 41 cells of a heading fill the
// 80 columns.
const std::string kShadedLeft =
    std::string(11, '\xB0') + std::string(5, '\xB1') + std::string(3, '\xB2') + "\xDB";
const std::string kShadedRight =
    "\xDB" + std::string(3, '\xB2') + std::string(5, '\xB1') + std::string(10, '\xB0');

// The dots make the full width visible on screen, so a cut entry differs from a whole one. At
// width 7 the text "Entry 1" fits exactly.
std::string EntryText(int i, int width) {
  std::string e = "Entry " + std::to_string(i);
  e.resize(width, '.');
  return e;
}

class MenuTest : public ViewerFixture {
 protected:
  MenuTest() = default;
  MenuTest(Adapter adapter, int rows) : ViewerFixture(adapter, rows) {}

  // Ten lines a section, one menu entry of `width` characters a section.
 public:
  static BookBuilder MenuBook(int entries, int width = 10) {
    BookBuilder b = NumberedBook(10 * entries);
    std::vector<std::string> names;
    std::vector<uint16_t> firsts;
    for (int i = 1; i <= entries; ++i) {
      names.push_back(EntryText(i, width));
      firsts.push_back(static_cast<uint16_t>(10 * (i - 1) + 1));
    }
    b.Menu(names).Sections(firsts);
    return b;
  }

 protected:
  // Starts the book; the menu that opens at start is cancelled.
  void StartCancelled(BookBuilder& b) {
    // The key has to be queued before Start, since the menu opens inside it and would otherwise
    // run out of keys. A key left over means that no menu took the C.
    platform.PushChar('C');
    Start(b);
    ASSERT_EQ(platform.KeysLeft(), 0u);
  }
  // Opens the menu over the keys pushed so far; the menu is still open when
  // they run out, so the screen shows it.
  void OpenUntilKeysRunOut() { EXPECT_THROW(OpenMenu(*v), NoMoreKeys); }
  // Gives the exit code, or -1 when the menu returned to its caller instead of ending the program.
  // NoMoreKeys is not caught here, so a menu still waiting for a key fails the test.
  int EndedWith() {
    try {
      OpenMenu(*v);
    } catch (const ProgramEnded& e) {
      return e.exitCode;
    }
    return -1;
  }
  void Key(uint8_t ascii) { platform.PushChar(ascii); }
  void Scan(uint8_t code) { platform.PushScan(code); }
};

TEST_F(MenuTest, BoxMenuInOneColumn) {
  BookBuilder b = MenuBook(7, 26);
  StartCancelled(b);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Row(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(Row(25), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");
  EXPECT_EQ(Row(11), "\xB3" + std::string(78, ' ') + "\xB3");
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(Cells(28, 11 + i, 26), EntryText(i, 26)) << i;
  EXPECT_EQ(Cells(27, 12, 1), " ");
  EXPECT_EQ(Row(19), "\xB3" + std::string(78, ' ') + "\xB3");
  // Colour set 2: grey on black, the selection black on cyan.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool selected = row == 12 && column >= 28 && column < 28 + 26;
      EXPECT_EQ(AttrAt(column, row), selected ? 0x30 : 0x07) << column << "," << row;
    }
  }
  EXPECT_TRUE(platform.Screen().cursorHidden);
}

TEST_F(MenuTest, ThreeColumnsOfCutEntries) {
  BookBuilder b = MenuBook(33, 30);
  StartCancelled(b);
  OpenUntilKeysRunOut();
  // c1 = 11, c2 = 22, top 9; the columns start at 6, 30 and 54.
  EXPECT_EQ(Row(10), "\xB3" + std::string(4, ' ') + EntryText(1, 22) + "  " + EntryText(12, 22) +
                         "  " + EntryText(23, 22) + std::string(4, ' ') + "\xB3");
  EXPECT_EQ(Cells(54, 20, 22), EntryText(33, 22));
  EXPECT_EQ(Row(21), "\xB3" + std::string(78, ' ') + "\xB3");
}

TEST_F(MenuTest, FiftySixEntriesFillRowsSixTo24) {
  BookBuilder b = MenuBook(56, 20);
  StartCancelled(b);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Row(5), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(Cells(7, 6, 20), EntryText(1, 20));
  EXPECT_EQ(Cells(7, 24, 20), EntryText(19, 20));
  EXPECT_EQ(Cells(31, 24, 20), EntryText(38, 20));
  EXPECT_EQ(Cells(55, 23, 20), EntryText(56, 20));
  // The third column holds 18 entries against 19 in the others, so its cell on row 24 stays blank.
  EXPECT_EQ(Cells(55, 24, 20), std::string(20, ' '));
}

// What a decoration level should give: the attributes of the menu and of its current entry, and
// the end pieces beside the headings.
struct DecorationCase {
  int level;
  uint8_t menuAttr, selection;
  std::string left, right;
};

TEST_F(MenuTest, HeadingBarsAndColourSets) {
  const DecorationCase cases[] = {
      {0, 0x9F, 0xF0, kShadedLeft, kShadedRight},
      {2, 0x07, 0x30, kShadedLeft, kShadedRight},
      {7, 0x02, 0x20, kShadedLeft, kShadedRight},
      {9, 0x9F, 0x0F, kShadedLeft, kShadedRight},
      {16, 0x02, 0x70, std::string(20, '\xB0'), std::string(19, '\xB0')},
      {25, 0x2F, 0x02, std::string(20, '\xB1'), std::string(19, '\xB1')},
      {33, 0x07, 0x40, std::string(20, '\xB2'), std::string(19, '\xB2')},
      {44, 0x4F, 0x30, std::string(20, '\xDB'), std::string(19, '\xDB')},
      {48, 0x6F, 0xE0, std::string(20, '\xDB'), std::string(19, '\xDB')},
      {51, 0x5E, 0x71, kShadedLeft, kShadedRight},  // reset to 1: the book's own colours
  };
  for (const DecorationCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    BookBuilder b = MenuBook(4);
    b.image.SetByte(offset::kDecorationLevel, static_cast<uint8_t>(c.level));
    // No other case expects these two colours, so seeing them proves that level 51 fell back to
    // the book's own pair.
    b.image.SetByte(offset::kMenuColour, 0x5E);
    b.image.SetByte(offset::kMenuHighlight, 0x71);
    b.image.SetByte(offset::kHeadingCount, 3);
    b.image.SetString(offset::Heading(1), kHeadingMax, "CONTENTS");
    b.image.SetString(offset::Heading(2), kHeadingMax, "of the");
    b.image.SetString(offset::Heading(3), kHeadingMax, "Book");
    StartCancelled(b);
    OpenUntilKeysRunOut();
    EXPECT_EQ(Row(1), c.left + std::string(41, '\xDF') + c.right);
    // A heading is centred in the 41 cells from column 21: CONTENTS has 8 letters, so 16 blanks go
    // before it and 17 after, and it starts at column 37.
    EXPECT_EQ(Row(2), c.left + std::string(16, ' ') + "CONTENTS" + std::string(17, ' ') + c.right);
    EXPECT_EQ(Cells(38, 3, 6), "of the");
    EXPECT_EQ(Row(5), c.left + std::string(41, '\xDC') + c.right);
    EXPECT_EQ(Row(6), "\xB3" + std::string(78, ' ') + "\xB3");
    const int bg = c.menuAttr >> 4;
    // Yellow letters keep the menu's background: for 0x9F the background is 9 and the heading
    // 0x9E. The blank beside the heading has the plain menu colour.
    EXPECT_EQ(AttrAt(37, 2), 14 | bg << 4);
    EXPECT_EQ(AttrAt(36, 2), c.menuAttr);
    EXPECT_EQ(AttrAt(1, 1), c.menuAttr);
    EXPECT_EQ(AttrAt(36, 12), c.selection);  // entry 1 of 4: row 12, column 36
    EXPECT_EQ(AttrAt(36, 13), c.menuAttr);
    EXPECT_EQ(AttrAt(1, 25), c.menuAttr);
    EXPECT_LE(image->Byte(offset::kDecorationLevel), 50);
  }
}

// One key per opening. NoMoreKeys ends the opening but v->menuEntry stays, so a step starts from
// the entry that the step before it reached: Up from 1 wraps to 7, then Down from 7 to 1. Left and
// Right have no other column here, and page down or a resize without a new size leaves the entry
// alone.
TEST_F(MenuTest, ArrowsHomeEndAndEnter) {
  BookBuilder b = MenuBook(7);
  StartCancelled(b);
  const struct {
    uint8_t scan;
    int entry;
  } steps[] = {{scan::kUp, 7},    {scan::kDown, 1}, {scan::kEnd, 7},  {scan::kDown, 1},
               {scan::kHome, 1},  {scan::kDown, 2}, {scan::kDown, 3}, {scan::kLeft, 3},
               {scan::kRight, 3}, {scan::kPgDn, 3}, {kResizeScan, 3}};
  for (const auto& step : steps) {
    Scan(step.scan);
    OpenUntilKeysRunOut();
    EXPECT_EQ(v->menuEntry, step.entry) << "scan " << int(step.scan);
    // Only the current entry is highlighted.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(AttrAt(36, 11 + i), i == step.entry ? 0x30 : 0x07);
  }
  Key(13);
  EXPECT_EQ(OpenMenu(*v), 13);
  EXPECT_EQ(v->topLine, 21);
  EXPECT_EQ(v->linesAbove(), 20);
  EXPECT_EQ(Row(2), Padded("Line 21"));
  EXPECT_EQ(Row(1).substr(0, 9), "Test Book");
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

TEST_F(MenuTest, EntryKeptBetweenOpeningsAndCancelKeepsThePosition) {
  BookBuilder b = MenuBook(7);
  StartCancelled(b);
  // Not the start of a section, so a cancel that jumped to one would show.
  v->topLine = 45;
  Scan(scan::kDown);
  Scan(scan::kDown);
  Key('c');
  EXPECT_EQ(OpenMenu(*v), 'C');
  EXPECT_EQ(v->topLine, 45);
  EXPECT_EQ(Row(2), Padded("Line 45"));
  OpenUntilKeysRunOut();
  EXPECT_EQ(AttrAt(36, 14), 0x30);  // entry 3 again
}

// Columns of 9 and 8 entries, so entry 17 is the eighth of its column and Left takes it to 8.
TEST_F(MenuTest, TwoColumnsLeftAndRightKeys) {
  BookBuilder b = MenuBook(17);
  StartCancelled(b);
  Scan(scan::kLeft);   // 1 -> 10
  Scan(scan::kRight);  // 10 -> 1
  Scan(scan::kUp);     // 1 -> 17
  Scan(scan::kLeft);   // 17 -> 8
  Key(13);
  OpenMenu(*v);
  EXPECT_EQ(v->menuEntry, 8);
  EXPECT_EQ(v->topLine, 71);
}

TEST_F(MenuTest, SectionStartOutsideTheBookIsKeptInside) {
  BookBuilder b = MenuBook(3);
  b.image.SetWord(offset::SectionStart(2), 5000);
  b.image.SetWord(offset::SectionStart(3), 0);
  StartCancelled(b);
  Scan(scan::kDown);
  Key(13);
  OpenMenu(*v);
  EXPECT_EQ(v->topLine, 30);
  Scan(scan::kDown);
  Key(13);
  OpenMenu(*v);
  EXPECT_EQ(v->topLine, 1);
}

TEST_F(MenuTest, QEndsTheProgramAtOnce) {
  BookBuilder b = MenuBook(3);
  StartCancelled(b);
  Key('q');
  EXPECT_EQ(EndedWith(), 0);
  EXPECT_FALSE(platform.Screen().cursorHidden);
  EXPECT_EQ(Row(1), Padded(""));  // ShutDown cleared the screen
}

TEST_F(MenuTest, QuitBoxAndItsAnswers) {
  BookBuilder b = MenuBook(3);
  StartCancelled(b);
  Key(27);
  OpenUntilKeysRunOut();
  // m = 25 / 2 - 1 = 11: the box covers rows 10..16 of columns 21..61.
  EXPECT_EQ(Cells(21, 10, 41), "\xC9" + std::string(39, '\xCD') + "\xBB");
  EXPECT_EQ(Cells(21, 11, 41), "\xBA" + std::string(39, ' ') + "\xBA");
  EXPECT_EQ(Cells(21, 13, 41),
            "\xBA" + std::string(13, ' ') + "Quit ? (Y/N)" + std::string(14, ' ') + "\xBA");
  EXPECT_EQ(Cells(21, 16, 41), "\xC8" + std::string(39, '\xCD') + "\xBC");
  EXPECT_EQ(Cells(20, 13, 1), " ");
  EXPECT_EQ(AttrAt(35, 13), 0x07);

  const struct {
    uint8_t key;
    int exit;
  } answers[] = {{'Y', 0}, {'q', 0}, {'y', 0}};
  // The opening above ended in NoMoreKeys, so the box has to be called up again with Esc. Each
  // answer ends the program, and the book is started anew for the next one.
  for (const auto& a : answers) {
    Key(27);
    Key(13);                         // ignored
    platform.PushScan(scan::kDown);  // ignored
    Key(a.key);
    EXPECT_EQ(EndedWith(), a.exit) << a.key;
    StartCancelled(b);
  }
}

// The box covers part of the entries, so the whole screen is compared with the one before Esc. Esc
// inside the box means no, like N, while x is passed over and the box goes on waiting.
TEST_F(MenuTest, QuitBoxDeclinedDrawsTheMenuAgain) {
  BookBuilder b = MenuBook(7);
  StartCancelled(b);
  Scan(scan::kDown);
  OpenUntilKeysRunOut();
  const std::vector<uint8_t> menu = Snapshot();
  for (uint8_t no : {uint8_t('n'), uint8_t('N'), uint8_t(27)}) {
    Key(27);
    Key('x');
    Key(no);
    OpenUntilKeysRunOut();
    EXPECT_EQ(Snapshot(), menu) << int(no);
    EXPECT_EQ(v->menuEntry, 2);
  }
}

TEST_F(MenuTest, QuitBoxLowerWithThreeHeadings) {
  BookBuilder b = MenuBook(3);
  b.image.SetByte(offset::kHeadingCount, 3);
  StartCancelled(b);
  Key(27);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Cells(21, 11, 1), "\xC9");
  EXPECT_EQ(Cells(35, 14, 12), "Quit ? (Y/N)");
  EXPECT_EQ(Cells(61, 17, 1), "\xBC");
}

// The resize arrives as a key while the menu is open. The frame and prompt move to row 50, but the
// entries stay where 25 rows had them, with entry 2 still current on row 13.
TEST_F(MenuTest, ResizeDrawsTheMenuAtTheNewSize) {
  BookBuilder b = MenuBook(7);
  StartCancelled(b);
  Scan(scan::kDown);
  platform.PushResize(50);
  OpenUntilKeysRunOut();
  EXPECT_EQ(v->screenRows, 50);
  EXPECT_EQ(Row(50), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");
  EXPECT_EQ(Row(25), "\xB3" + std::string(78, ' ') + "\xB3");
  EXPECT_EQ(AttrAt(36, 13), 0x30);

  platform.PushResize(25);
  Key(13);
  OpenMenu(*v);
  EXPECT_EQ(v->screenRows, 25);
  EXPECT_EQ(Row(2), Padded("Line 11"));
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");
}

class MenuOnFiftyRowsTest : public MenuTest {
 protected:
  MenuOnFiftyRowsTest() : MenuTest(Adapter::VgaColour, 50) {}
};

// A picture menu of `rows` lines of 80 yellow-on-red '#'.
BookBuilder PictureMenuBook(int rows) {
  BookBuilder b = MenuTest::MenuBook(3, 7);
  b.image.SetByte(offset::kPictureMenu, 1);
  for (int i = 0; i < rows; ++i) b.pictureLines.push_back("\x1B\x4E#\x50");
  return b;
}

TEST_F(MenuOnFiftyRowsTest, PictureMenuAboveRowsInTheMenuColour) {
  BookBuilder b = PictureMenuBook(25);
  StartCancelled(b);
  // A shift of the text must not move the picture: the menu draws it unshifted and leaves the
  // reader's shift as it was.
  v->hShift = 5;
  OpenUntilKeysRunOut();
  // Three entries of 7: rows 13..15 from column 38, over the picture.
  EXPECT_EQ(Row(12), std::string(80, '#'));
  EXPECT_EQ(Row(13), std::string(37, '#') + EntryText(1, 7) + std::string(36, '#'));
  EXPECT_EQ(AttrAt(1, 13), 0x4E);
  EXPECT_EQ(AttrAt(38, 13), 0x30);
  EXPECT_EQ(AttrAt(38, 14), 0x07);
  EXPECT_EQ(Row(25), std::string(80, '#'));  // no prompt line over a picture
  for (int row = 26; row <= 50; ++row) {
    EXPECT_EQ(Row(row), Padded("")) << row;
    EXPECT_EQ(AttrAt(1, row), 0x07) << row;
  }
  EXPECT_EQ(v->hShift, 5);
  // This opening ended in an exception, so clearing the flag must not depend on the menu returning
  // normally.
  EXPECT_EQ(v->pictureMenuDrawing, 0);
}

TEST_F(MenuOnFiftyRowsTest, QuitBoxInTheMiddle) {
  BookBuilder b = MenuBook(3);
  StartCancelled(b);
  Key(27);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Cells(21, 23, 1), "\xC9");  // m = 50 / 2 - 1 = 24
  EXPECT_EQ(Cells(35, 26, 12), "Quit ? (Y/N)");
  EXPECT_EQ(Row(50), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");
}

TEST_F(MenuTest, PictureMenuCutAtTheBottomRow) {
  BookBuilder b = PictureMenuBook(30);
  StartCancelled(b);
  OpenUntilKeysRunOut();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row)[0], '#') << row;
}

// On 24 rows the bottom frame line stands on the row where the 25-row layout
// may put its last entries: a box menu's entries move up, no further than
// the headings allow, and nothing is drawn over the frame.
class MenuOn24RowsTest : public MenuTest {
 protected:
  MenuOn24RowsTest() : MenuTest(Adapter::VgaColour, 24) {}
};

// 56 entries take 19 rows, 6 to 24 on a 25-row screen; here they move up one, to rows 5 to 23.
// With three headings row 5 is also the place of the lower bar, which is then left out; with two
// headings the bar is on row 4 and stays. 54 entries need 18 rows, end on row 23 without moving
// and keep the bar.
TEST_F(MenuOn24RowsTest, BoxMenuEntriesStayInsideTheFrame) {
  const struct {
    int entries, width, headings;
    int firstRow;   // row of entry 1
    int lastEntry;  // the last entry of the first column
    bool lowerBar;  // the headings' lower bar is drawn
  } cases[] = {
      {56, 20, 0, 5, 19, false}, {56, 20, 2, 5, 19, true}, {56, 20, 3, 5, 19, false},
      {55, 20, 1, 5, 19, true},  {54, 20, 3, 6, 18, true}, {16, 10, 3, 8, 16, true},
      {32, 10, 0, 8, 16, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.headings) +
                 " headings");
    BookBuilder b = MenuBook(c.entries, c.width);
    b.image.SetByte(offset::kHeadingCount, static_cast<uint8_t>(c.headings));
    for (int k = 1; k <= c.headings; ++k)
      b.image.SetString(offset::Heading(k), kHeadingMax, "Heading " + std::to_string(k));
    StartCancelled(b);
    OpenUntilKeysRunOut();
    int column = 0, row = 0;
    MenuEntryPosition(ComputeMenuLayout(*v), 1, column, row);
    EXPECT_EQ(row, c.firstRow);
    EXPECT_EQ(Cells(column, c.firstRow, c.width), EntryText(1, c.width));
    const int lastRow = c.firstRow + c.lastEntry - 1;
    EXPECT_LE(lastRow, 23);
    EXPECT_EQ(Cells(column, lastRow, c.width), EntryText(c.lastEntry, c.width));
    EXPECT_EQ(Row(24), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");
    for (int k = 1; k <= c.headings; ++k)
      EXPECT_NE(Row(k + 1).find("Heading " + std::to_string(k)), std::string::npos) << k;
    if (c.headings > 0) {
      // The lower bar belongs on the row after the last heading, in the 41 cells from column 21,
      // which is index 20.
      EXPECT_EQ(Row(c.headings + 2).substr(20, 41) == std::string(41, '\xDC'), c.lowerBar);
    }
    for (int r = 2; r <= 23; ++r) {
      // Rows taken by headings and their bar have end pieces at the edges and no frame. Where the
      // bar is left out, its row must show the frame again.
      if (c.headings > 0 && r <= c.headings + 2 && (r < c.headings + 2 || c.lowerBar)) continue;
      EXPECT_EQ(Row(r)[0], '\xB3') << r;
      EXPECT_EQ(Row(r)[79], '\xB3') << r;
    }
  }
}

TEST_F(MenuOn24RowsTest, MovedEntriesAreChosenWhereTheyStand) {
  BookBuilder b = MenuBook(56, 20);
  StartCancelled(b);
  Scan(scan::kEnd);
  Scan(scan::kLeft);  // from 56 in column 3 to 37 in column 2
  Key(13);
  OpenMenu(*v);
  EXPECT_EQ(v->menuEntry, 37);
  EXPECT_EQ(v->topLine, 361);
  Scan(scan::kUp);
  OpenUntilKeysRunOut();
  EXPECT_EQ(AttrAt(31, 21), 0x30);  // entry 36, highlighted on its row: 4 + 36 - 19
  EXPECT_EQ(Cells(31, 21, 20), EntryText(36, 20));
  EXPECT_EQ(AttrAt(31, 22), 0x07);
}

// The move up is worked out for the size at hand: going to 25 rows undoes it and going back to 24
// repeats it.
TEST_F(MenuOn24RowsTest, ResizeMovesTheEntriesToTheirPlacesForTheNewSize) {
  BookBuilder b = MenuBook(56, 20);
  StartCancelled(b);
  platform.PushResize(25);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Cells(7, 6, 20), EntryText(1, 20));  // the 25-row layout exactly
  EXPECT_EQ(Cells(7, 24, 20), EntryText(19, 20));
  EXPECT_EQ(Row(5), "\xB3" + std::string(78, ' ') + "\xB3");

  platform.PushResize(24);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Cells(7, 5, 20), EntryText(1, 20));
  EXPECT_EQ(Cells(7, 23, 20), EntryText(19, 20));
  EXPECT_EQ(Row(24), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");

  Key(27);  // the quit box, and a resize while it waits
  platform.PushResize(25);
  // The box has read the resize itself, yet the menu drawn after this answer must use the new
  // size.
  Key('n');
  OpenUntilKeysRunOut();
  EXPECT_EQ(Cells(7, 24, 20), EntryText(19, 20));
  EXPECT_EQ(Row(25), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");
}

// The picture keeps its place and the entries theirs on it; what does not
// fit below the last row is cut.
TEST_F(MenuOn24RowsTest, PictureMenuOf25LinesLosesItsLastLine) {
  BookBuilder b = PictureMenuBook(25);
  StartCancelled(b);
  OpenUntilKeysRunOut();
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(Row(row)[0], '#') << row;
  EXPECT_EQ(Row(13), std::string(37, '#') + EntryText(1, 7) + std::string(36, '#'));
  EXPECT_EQ(Row(24), std::string(80, '#'));
}

TEST_F(MenuOn24RowsTest, QuitBox) {
  for (int headings : {0, 3}) {
    BookBuilder b = MenuBook(3);
    b.image.SetByte(offset::kHeadingCount, static_cast<uint8_t>(headings));
    StartCancelled(b);
    Key(27);
    OpenUntilKeysRunOut();
    const int m = headings == 3 ? 12 : 11;  // 24 / 2, less one under fewer than 3 headings
    EXPECT_EQ(Cells(21, m - 1, 41), "\xC9" + std::string(39, '\xCD') + "\xBB") << headings;
    EXPECT_EQ(Cells(35, m + 2, 12), "Quit ? (Y/N)") << headings;
    // The box is seven rows high, m - 1 to m + 5, so at m = 12 it ends on row 17.
    EXPECT_EQ(Cells(21, m + 5, 1), "\xC8") << headings;
    EXPECT_EQ(Row(24), "\xC0\xC4\xC4" + kPrompt + "\xC4\xC4\xD9");
  }
}

class MonoMenuTest : public MenuTest {
 protected:
  MonoMenuTest() : MenuTest(Adapter::VgaMono, 25) {}
};

// Row 13 is the first of three entries, so it has the selection and row 14 the normal colour.
TEST_F(MonoMenuTest, WhiteOnBlackWithAGreySelection) {
  BookBuilder b = MenuBook(3);
  b.image.SetByte(offset::kDecorationLevel, 4);
  StartCancelled(b);
  OpenUntilKeysRunOut();
  EXPECT_EQ(AttrAt(1, 1), 0x0F);
  EXPECT_EQ(AttrAt(36, 13), 0x70);
  EXPECT_EQ(AttrAt(36, 14), 0x0F);
}

// Only a colour display resets a level above 50; here it keeps its full-block
// end pieces.
TEST_F(MonoMenuTest, LevelAboveFiftyKeptWithFullBlockEnds) {
  BookBuilder b = MenuBook(3);
  b.image.SetByte(offset::kDecorationLevel, 55);
  b.image.SetByte(offset::kHeadingCount, 1);
  b.image.SetString(offset::Heading(1), kHeadingMax, "CONTENTS");
  StartCancelled(b);
  OpenUntilKeysRunOut();
  EXPECT_EQ(Row(1), std::string(20, '\xDB') + std::string(41, '\xDF') + std::string(19, '\xDB'));
  EXPECT_EQ(image->Byte(offset::kDecorationLevel), 55);
}

}  // namespace
}  // namespace tome
