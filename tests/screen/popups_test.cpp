/*
 * Tests saving, drawing over and restoring a rectangle of screen cells, with the cursor that
 * belongs to it. Each test starts on a patterned screen with a known cursor, and many take a
 * snapshot of the screen bytes to compare with after closing. Opening a popup pushes a record of
 * the cells it will cover, shadow included, and closing takes the latest record off and puts cells
 * and cursor back.
 */
#include "screen/popups.h"

#include "screen/console.h"
#include "screen/primitives.h"
#include "tests/screen/screen_fixture.h"

namespace tome {
namespace {

class PopupTest : public ScreenTest {
 protected:
  void SetUp() override {
    // The pattern gives neighbouring cells different contents, so a rectangle restored one cell
    // off fails the comparison.
    FillPattern();
    SetCursorPos(s, 3, 4);
    SetCursorShape(s, 6, 7);
  }
};

TEST_F(PopupTest, SaveAndRestoreAreExact) {
  auto before = mem().bytes;
  // Columns 8 to 72 are 65 cells and rows 6 to 20 are 15, each cell taking a character byte and
  // then an attribute byte.
  std::vector<uint8_t> buffer(65 * 15 * 2);
  SaveRect(s, 8, 6, 72, 20, buffer.data());
  EXPECT_EQ(buffer[0], mem().Char(8, 6));
  EXPECT_EQ(buffer[1], mem().Attr(8, 6));
  EXPECT_EQ(buffer[65 * 2], mem().Char(8, 7));  // rows follow each other
  // Overwrites the saved area and its surroundings alike, so the loop below also catches a restore
  // that writes outside the rectangle.
  FillRect(s, 1, 1, 80, 25, 15, 1, 'z');
  RestoreRect(s, 8, 6, 72, 20, buffer.data());
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool inside = column >= 8 && column <= 72 && row >= 6 && row <= 20;
      int at = CellOffset(column, row);
      ASSERT_EQ(mem().Char(column, row), inside ? before[at] : 'z') << column << "," << row;
      ASSERT_EQ(mem().Attr(column, row), inside ? before[at + 1] : 0x1F);
    }
  }
}

TEST_F(PopupTest, ReadCellAndCharAt) {
  WriteAt(s, 40, 12, 0x8C, "Q");
  uint8_t c, a;
  ReadCell(s, 40, 12, c, a);
  EXPECT_EQ(c, 'Q');
  EXPECT_EQ(a, 0x8C);
  EXPECT_EQ(CharAt(s, 40, 12), 'Q');
  // Black on black cannot be seen, but the character must still be read from memory.
  WriteAt(s, 40, 12, 0x00, "Q");
  EXPECT_EQ(CharAt(s, 40, 12), 'Q');
}

TEST_F(PopupTest, WriteHereUsesTheConsoleAttributeAndMovesTheCursor) {
  s.textAttr = 0x3E;
  MoveCursor(s, 5, 9);
  WriteHere(s, "0123456789");
  EXPECT_EQ(Chars(5, 9, 10), "0123456789");
  EXPECT_EQ(mem().Attr(14, 9), 0x3E);
  EXPECT_EQ(CursorColumn(s), 15);
  EXPECT_EQ(CursorRow(s), 9);
}

TEST_F(PopupTest, CursorThroughTheBios) {
  SetCursorPos(s, 20, 10);
  EXPECT_EQ(CursorColumn(s), 20);
  EXPECT_EQ(CursorRow(s), 10);
  SetCursorShape(s, 12, 13);
  uint8_t column, row, start, end;
  GetCursor(s, column, row, start, end);
  EXPECT_EQ(column, 20);
  EXPECT_EQ(row, 10);
  EXPECT_EQ(start, 12);
  EXPECT_EQ(end, 13);
}

TEST_F(PopupTest, CloseRestoresScreenAndCursor) {
  auto before = mem().bytes;
  CursorOff(s);
  ASSERT_TRUE(OpenPopup(s, 8, 6, 72, 20, 15, 1, 1));
  EXPECT_EQ(mem().Char(9, 6), 0xDA);
  EXPECT_EQ(mem().Attr(40, 13), 0x1F);
  EXPECT_EQ(CursorColumn(s), 3);  // not moved by the opening
  WriteAt(s, 10, 10, 0x70, "inside the box");
  WriteAt(s, 1, 1, 0x70, "outside");  // beyond the saved rectangle: stays
  // Moves and shows the cursor while the box is open, so closing has to undo both: back to 3,4 and
  // hidden, as it was before opening.
  SetCursorPos(s, 30, 15);
  CursorOn(s);

  ClosePopup(s);
  EXPECT_EQ(s.popupDepth, 0);
  EXPECT_EQ(Chars(1, 1, 7), "outside");
  for (int row = 6; row <= 20; ++row) {
    for (int column = 8; column <= 72; ++column) {
      int at = CellOffset(column, row);
      ASSERT_EQ(mem().bytes[at], before[at]);
      ASSERT_EQ(mem().bytes[at + 1], before[at + 1]);
    }
  }
  EXPECT_EQ(CursorColumn(s), 3);
  EXPECT_EQ(CursorRow(s), 4);
  EXPECT_TRUE(mem().cursorHidden);
}

TEST_F(PopupTest, ShadowAlongTheLeftAndBottom) {
  auto before = mem().bytes;
  ASSERT_TRUE(OpenPopup(s, 8, 6, 72, 20, 15, 1, 6));
  const PopupRecord& record = *s.popupStack[0];
  // The shadow adds one column on the left and one row below, so the saved area is 66 by 16 cells
  // instead of 65 by 15.
  EXPECT_EQ(record.x1, 7);
  EXPECT_EQ(record.y1, 6);
  EXPECT_EQ(record.x2, 72);
  EXPECT_EQ(record.y2, 21);
  EXPECT_EQ(record.savedCells.size(), 66u * 16 * 2);
  EXPECT_EQ(mem().Char(9, 6), 0xDA);  // style 6 frames as style 1

  auto unchanged = [&](int column, int row) {
    int at = CellOffset(column, row);
    return mem().Char(column, row) == before[at] && mem().Attr(column, row) == before[at + 1];
  };
  // A shaded cell keeps its character and changes only its attribute.
  auto shaded = [&](int column, int row) {
    return mem().Char(column, row) == before[CellOffset(column, row)] &&
           mem().Attr(column, row) == 0x03;
  };
  // The shadow is offset from the box: it starts one row below the top and stops one column short
  // of the right edge.
  EXPECT_TRUE(unchanged(7, 6));
  for (int row = 7; row <= 21; ++row) EXPECT_TRUE(shaded(7, row)) << row;
  for (int column = 7; column <= 71; ++column) EXPECT_TRUE(shaded(column, 21)) << column;
  EXPECT_TRUE(unchanged(72, 21));
  EXPECT_TRUE(unchanged(73, 7));
  EXPECT_TRUE(unchanged(6, 21));
  EXPECT_TRUE(unchanged(7, 22));

  ClosePopup(s);
  EXPECT_EQ(mem().bytes, before);
}

TEST_F(PopupTest, StyleSevenFramesDoubleAndColumnOneHasNoShadow) {
  ASSERT_TRUE(OpenPopup(s, 8, 6, 72, 20, 15, 1, 7));
  EXPECT_EQ(mem().Char(9, 6), 0xC9);
  ClosePopup(s);

  auto before = mem().bytes;
  // With the box at column 1 there is no column left for a shadow, so the record keeps the box's
  // own bounds and row 21 stays unshaded too.
  ASSERT_TRUE(OpenPopup(s, 1, 6, 72, 20, 15, 1, 6));
  const PopupRecord& record = *s.popupStack[0];
  EXPECT_EQ(record.x1, 1);
  EXPECT_EQ(record.y2, 20);
  EXPECT_EQ(mem().Char(2, 6), 6);  // style 6 itself is the frame character
  EXPECT_EQ(mem().Attr(5, 21), before[CellOffset(5, 21) + 1]);
  ClosePopup(s);
  EXPECT_EQ(mem().bytes, before);
}

TEST_F(PopupTest, ShadowBelowTheLastRowIsNeitherSavedNorDrawn) {
  auto before = mem().bytes;
  ASSERT_TRUE(OpenPopup(s, 8, 20, 72, 25, 15, 1, 6));
  // The left part of the shadow is still drawn down to row 25; only the row below the box is
  // dropped.
  EXPECT_EQ(mem().Attr(7, 25), 0x03);
  for (size_t i = 25 * kRowBytes; i < before.size(); ++i) ASSERT_EQ(mem().bytes[i], before[i]);
  ClosePopup(s);
  EXPECT_EQ(mem().bytes, before);
}

TEST_F(PopupTest, AnEleventhPopupIsRefusedAndDrawsNothing) {
  auto before = mem().bytes;
  for (int i = 0; i < kPopupSlots; ++i) {
    // Each box lies one cell right of and below the last and overlaps it, so the first picture
    // returns only if the boxes are closed in reverse order.
    ASSERT_TRUE(OpenPopup(s, 2 + i, 2 + i, 40 + i, 12 + i, 15, i % 8, 6));
  }
  auto full = mem().bytes;
  EXPECT_FALSE(OpenPopup(s, 30, 5, 60, 15, 14, 4, 2));
  EXPECT_EQ(s.popupDepth, kPopupSlots);
  EXPECT_EQ(mem().bytes, full);

  for (int i = 0; i < kPopupSlots; ++i) ClosePopup(s);
  EXPECT_EQ(s.popupDepth, 0);
  EXPECT_EQ(mem().bytes, before);

  ClosePopup(s);  // nothing open: nothing happens
  EXPECT_EQ(s.popupDepth, 0);
  EXPECT_EQ(mem().bytes, before);
  EXPECT_EQ(CursorColumn(s), 3);
  EXPECT_EQ(CursorRow(s), 4);
}

}  // namespace
}  // namespace tome
