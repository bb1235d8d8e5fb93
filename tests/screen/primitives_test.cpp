/*
 * Tests the drawing routines by writing to a fake screen and reading characters and attributes
 * back from its memory. Cells form one run, row after row, so text passing column 80 goes on in
 * the next row, while rectangles stay within the columns. Tests that must show untouched cells
 * first fill the screen with a pattern or with dots, then compare the neighbours of what was
 * drawn.
 */
#include "screen/primitives.h"

#include "screen/cells.h"
#include "tests/screen/screen_fixture.h"

namespace tome {
namespace {

using PrimitivesTest = ScreenTest;

TEST_F(PrimitivesTest, WriteAtWithEmptyTextTouchesNothing) {
  FillPattern();
  auto before = mem().bytes;
  WriteAt(s, 10, 10, 0x1E, "");
  EXPECT_EQ(mem().bytes, before);
}

// From column 1, 80 of the 100 characters fill row 5 and 20 go on into row 6. Cell 21 of row 6
// keeps the starting attribute 07h.
TEST_F(PrimitivesTest, WriteAtRunsOnIntoTheNextRow) {
  WriteAt(s, 1, 5, 0x1E, std::string(100, 'x'));
  EXPECT_EQ(fake.RowText(5), std::string(80, 'x'));
  EXPECT_EQ(fake.RowText(6), std::string(20, 'x') + std::string(60, ' '));
  EXPECT_EQ(mem().Attr(80, 5), 0x1E);
  EXPECT_EQ(mem().Attr(20, 6), 0x1E);
  EXPECT_EQ(mem().Attr(21, 6), 0x07);
}

// Columns 75 to 80 take six of the ten characters; the other four would land in row 26.
TEST_F(PrimitivesTest, WriteAtDropsWhatFallsBeyondTheLastRow) {
  FillPattern();
  auto before = mem().bytes;
  WriteAt(s, 75, 25, 0x1E, "0123456789");
  EXPECT_EQ(Chars(75, 25, 6), "012345");
  // Screen memory past the 25 rows of the mode is off the screen.
  for (size_t i = 25 * kRowBytes; i < before.size(); ++i) ASSERT_EQ(mem().bytes[i], before[i]);
}

// The position is worked out as one running cell number, so column 0 of row 2 is column 80 of row
// 1. Column 0 of row 1 lies before the first cell: 'a' is dropped and 'b' still lands in column 1.
TEST_F(PrimitivesTest, ColumnZeroNamesTheLastCellOfTheRowAbove) {
  FillPattern();
  auto before = mem().bytes;
  WriteAt(s, 0, 1, 0x1E, "ab");
  EXPECT_EQ(mem().Char(1, 1), 'b');
  // Skips the two bytes of the first cell, the only one that may change.
  EXPECT_EQ(std::vector<uint8_t>(mem().bytes.begin() + 2, mem().bytes.end()),
            std::vector<uint8_t>(before.begin() + 2, before.end()));

  WriteAt(s, 0, 2, 0x1E, "cd");
  EXPECT_EQ(mem().Char(80, 1), 'c');
  EXPECT_EQ(mem().Char(1, 2), 'd');
}

TEST_F(PrimitivesTest, CharsAndAttributesCanBeWrittenApart) {
  // The text lies over the row end: a, b and c in columns 78 to 80 of row 3, d and e in columns 1
  // and 2 of row 4. The two calls below then change characters only and attributes only, each in
  // two cells.
  WriteAt(s, 78, 3, 0x1E, "abcde");
  WriteCharsAt(s, 79, 3, "XY");
  SetAttrRun(s, 80, 3, 0x4F, 2);
  EXPECT_EQ(Chars(78, 3, 3), "aXY");
  EXPECT_EQ(mem().Char(1, 4), 'd');
  EXPECT_EQ(mem().Attr(79, 3), 0x1E);
  EXPECT_EQ(mem().Attr(80, 3), 0x4F);
  EXPECT_EQ(mem().Attr(1, 4), 0x4F);
  EXPECT_EQ(mem().Attr(2, 4), 0x1E);
}

// The result is foreground plus 16 times background, kept to a byte: 14 and 1 give 1Eh, while 1
// and 16 give 257, which leaves 01h. Background 9 sets the top bit as well.
TEST(MakeAttr, CombinesWithoutMasking) {
  EXPECT_EQ(MakeAttr(14, 1), 0x1E);
  EXPECT_EQ(MakeAttr(15, 0), 0x0F);
  EXPECT_EQ(MakeAttr(15, 9), 0x9F);
  EXPECT_EQ(MakeAttr(0x13, 0), 0x13);  // a foreground above 15 sets background bits
  EXPECT_EQ(MakeAttr(1, 16), 0x01);    // cut to a byte
}

// The count is cut to a byte before the limit of 80 is applied: 256 becomes 0 and gives nothing,
// while -1 becomes 255, is above 80 and gives one character.
TEST(FillString, CountIsAByteAndAbove80GivesOne) {
  struct Case {
    int count;
    size_t length;
  } cases[] = {{0, 0}, {1, 1}, {80, 80}, {81, 1}, {255, 1}, {256, 0}, {257, 1}, {-1, 1}};
  for (const Case& c : cases) {
    std::string text = FillString(c.count, 0xC4);
    EXPECT_EQ(text.size(), c.length) << "count " << c.count;
    EXPECT_EQ(text.find_first_not_of('\xC4'), std::string::npos);
  }
}

TEST(CharString, GivesExactlyCountUpTo255) {
  EXPECT_EQ(CharString('-', 200), std::string(200, '-'));
  EXPECT_EQ(CharString('-', 0), "");
  EXPECT_EQ(CharString('-', 255).size(), 255u);
  EXPECT_EQ(CharString('-', -3), "");
}

TEST_F(PrimitivesTest, RectangleOperations) {
  FillPattern();
  auto before = mem().bytes;

  BlankRect(s, 5, 3, 4, 2, 15, 1);  // y1 > y2: nothing
  EXPECT_EQ(mem().bytes, before);

  // The right edge is cut to column 80. Without that, the ten extra cells would spill into row 2,
  // which the last two checks of this step look at.
  BlankRect(s, 1, 1, 90, 1, 15, 1);
  EXPECT_EQ(fake.RowText(1), std::string(80, ' '));
  EXPECT_EQ(mem().Attr(80, 1), 0x1F);
  EXPECT_EQ(mem().Char(1, 2), before[kRowBytes]);
  EXPECT_EQ(mem().Attr(1, 2), before[kRowBytes + 1]);

  // Only attributes change here; columns 9 and 13 are read to show that the run stops at both
  // edges.
  SetRectAttr(s, 10, 5, 12, 6, 14, 4);
  for (int row : {5, 6}) {
    EXPECT_EQ(mem().Attr(9, row), before[CellOffset(9, row) + 1]);
    for (int column = 10; column <= 12; ++column) {
      EXPECT_EQ(mem().Attr(column, row), 0x4E);
      EXPECT_EQ(mem().Char(column, row), before[CellOffset(column, row)]);
    }
    EXPECT_EQ(mem().Attr(13, row), before[CellOffset(13, row) + 1]);
  }

  FillRect(s, 20, 8, 22, 9, 0, 7, 0xB1);
  // Reads one cell more on each side of the three filled ones, so a fill that is too wide shows.
  EXPECT_EQ(Chars(19, 8, 5), std::string(1, before[CellOffset(19, 8)]) + "\xB1\xB1\xB1" +
                                 std::string(1, before[CellOffset(23, 8)]));
  EXPECT_EQ(Chars(20, 9, 3), "\xB1\xB1\xB1");
  EXPECT_EQ(mem().Attr(22, 9), 0x70);
}

TEST_F(PrimitivesTest, FillRectPaintsTheWholeScreen) {
  FillPattern();
  FillRect(s, 1, 1, 80, 25, 15, 1, ' ');
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(fake.RowText(row), std::string(80, ' '));
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(mem().Attr(column, row), 0x1F);
  }
}

// The frame cells of every style, and the inside left alone.
TEST_F(PrimitivesTest, BoxStyles) {
  // A style from 0 to 4 picks a set of frame characters; the other styles here give their low byte
  // as the character for the whole frame, so 1DBh draws with DBh.
  struct Case {
    int style;
    const char* corners;  // top left, top right, bottom left, bottom right
    char horizontal, vertical;
  } cases[] = {
      {0, "    ", ' ', ' '},
      {1, "\xDA\xBF\xC0\xD9", '\xC4', '\xB3'},
      {2, "\xC9\xBB\xC8\xBC", '\xCD', '\xBA'},
      {3, "\xD6\xB7\xD3\xBD", '\xC4', '\xBA'},
      {4, "\xD5\xB8\xD4\xBE", '\xCD', '\xB3'},
      {177, "\xB1\xB1\xB1\xB1", '\xB1', '\xB1'},
      {0x1DB, "\xDB\xDB\xDB\xDB", '\xDB', '\xDB'},  // the low byte of the style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    FillRect(s, 1, 1, 80, 25, 7, 0, '.');
    DrawBox(s, 10, 5, 14, 8, 14, 1, c.style);
    // The box is five columns wide, which leaves three between the corners. The strings read below
    // start at column 9 and end at column 15, one cell outside the box on each side.
    std::string h(3, c.horizontal);
    EXPECT_EQ(Chars(9, 5, 7), "." + std::string(1, c.corners[0]) + h + c.corners[1] + ".");
    for (int row : {6, 7}) {
      EXPECT_EQ(Chars(9, row, 7), std::string(".") + c.vertical + "..." + c.vertical + ".");
      EXPECT_EQ(mem().Attr(11, row), 0x07);
    }
    EXPECT_EQ(Chars(9, 8, 7), "." + std::string(1, c.corners[2]) + h + c.corners[3] + ".");
    EXPECT_EQ(mem().Attr(10, 5), 0x1E);
    EXPECT_EQ(mem().Attr(14, 8), 0x1E);
    EXPECT_EQ(fake.RowText(4), std::string(80, '.'));
    EXPECT_EQ(fake.RowText(9), std::string(80, '.'));
  }
}

TEST_F(PrimitivesTest, SmallestBoxLeavesTheMiddleCell) {
  FillRect(s, 1, 1, 80, 25, 7, 0, '.');
  DrawBox(s, 10, 5, 12, 7, 7, 0, 1);
  EXPECT_EQ(Chars(10, 5, 3), "\xDA\xC4\xBF");
  EXPECT_EQ(Chars(10, 6, 3), "\xB3.\xB3");
  EXPECT_EQ(Chars(10, 7, 3), "\xC0\xC4\xD9");
}

// The panel colours columns 8 to 72, but its frame stands in columns 9 and 71, so the outermost
// columns stay blank.
TEST_F(PrimitivesTest, PanelHasAMarginColumnOnEachSide) {
  FillPattern();
  DrawPanel(s, 8, 6, 72, 20, 15, 1, 1);
  for (int row = 6; row <= 20; ++row) {
    EXPECT_EQ(mem().Char(8, row), ' ');
    EXPECT_EQ(mem().Char(72, row), ' ');
    for (int column = 8; column <= 72; ++column) ASSERT_EQ(mem().Attr(column, row), 0x1F);
    // Holds because the pattern does not happen to give 1Fh in columns 7 and 73 of these rows; a
    // change to the pattern or the panel's place needs a new look at this.
    EXPECT_NE(mem().Attr(7, row), 0x1F);
    EXPECT_NE(mem().Attr(73, row), 0x1F);
  }
  EXPECT_EQ(mem().Char(9, 6), 0xDA);
  EXPECT_EQ(mem().Char(71, 6), 0xBF);
  EXPECT_EQ(mem().Char(9, 20), 0xC0);
  EXPECT_EQ(mem().Char(71, 20), 0xD9);
  EXPECT_EQ(mem().Char(40, 13), ' ');
  EXPECT_EQ(mem().Char(9, 13), 0xB3);
}

// Where centred text starts; WriteCentred cuts to 80, WriteCentredRow does not.
TEST_F(PrimitivesTest, Centring) {
  struct Case {
    int x1, x2, length;
    bool wholeRow;  // WriteCentredRow
    int start;      // first column written
    int written;    // characters written
  } cases[] = {
      {10, 70, 58, false, 11, 58}, {10, 70, 61, false, 10, 61}, {10, 70, 100, false, 10, 80},
      {10, 70, 59, false, 11, 59},  // an odd spare column goes to the right
      {1, 80, 15, true, 33, 15},   {1, 80, 80, true, 1, 80},    {1, 80, 100, true, 1, 100},
      {30, 20, 5, false, 30, 5},  // an empty span starts at x1
  };
  // Half the spare columns, rounded down, go to the left. Columns 10 to 70 are 61 wide, so 58
  // characters leave 3 spare: 1 on the left, start at column 11, and 2 on the right. Text longer
  // than the span starts at its first column.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2 << " length " << c.length);
    FillRect(s, 1, 1, 80, 25, 7, 0, '.');
    std::string text(c.length, 'x');
    if (c.wholeRow) {
      WriteCentredRow(s, c.x1, c.x2, 10, 0x4E, text);
    } else {
      WriteCentred(s, c.x1, c.x2, 10, 14, 4, text);
    }
    int first = CellIndex(c.start, 10);
    // Rows 9 to 11 are joined because long text runs on into row 11, and a start too far left
    // would show in row 9. Adding the cell number of row 9, column 1 turns a string position into
    // a screen cell number.
    std::string screen = fake.RowText(9) + fake.RowText(10) + fake.RowText(11);
    int base = CellIndex(1, 9);
    EXPECT_EQ(screen.find('x') + base, static_cast<size_t>(first));
    EXPECT_EQ(screen.rfind('x') + base, static_cast<size_t>(first + c.written - 1));
    EXPECT_EQ(mem().Attr(c.start, 10), 0x4E);
  }
}

}  // namespace
}  // namespace tome
