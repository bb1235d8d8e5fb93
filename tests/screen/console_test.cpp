/*
 * Runs the console routines on a fake platform and checks the characters, attributes and cursor
 * they leave in screen memory. The window tests follow one pattern: paint rows that differ in
 * letter and attribute, set a window and text attribute, call a routine, then compare cells inside
 * and outside the window. Cursor positions passed to the console count from the window's corner,
 * while the checks on screen memory use screen coordinates counted from 1. Keyboard tests queue
 * keys on the fake first, since a read with none left throws.
 */
#include "screen/console.h"

#include "screen/primitives.h"
#include "tests/screen/screen_fixture.h"

namespace tome {
namespace {

class ConsoleTest : public ScreenTest {
 protected:
  // Row r holds its own letter ('a' for row 1) in attribute r.
  void LetterRows() {
    // Giving each row its own attribute as well as its letter shows whether a scroll moves whole
    // cells: row 3 is 'c' in attribute 3.
    for (int row = 1; row <= 25; ++row) {
      WriteAt(s, 1, row, static_cast<uint8_t>(row),
              std::string(80, static_cast<char>('a' + row - 1)));
    }
  }
  std::string Letters(int row) { return std::string(80, static_cast<char>('a' + row - 1)); }
  // The expected text of a row changed only in columns from..to, both included and counted from 1.
  std::string RowOf(char letter, int from, int to, char inside) {
    std::string text(80, letter);
    for (int c = from; c <= to; ++c) text[c - 1] = inside;
    return text;
  }
};

// The renderer's one-row scroll: the text window only, rows 1 and 25 stay.
TEST_F(ConsoleTest, InsertAndDeleteLineStayInsideTheWindow) {
  LetterRows();
  s.textAttr = 0x1E;
  ConsoleWindow(s, 1, 2, 80, 24);
  EXPECT_EQ(mem().cursorRow, 2);
  ConsoleInsertLine(s);
  EXPECT_EQ(fake.RowText(1), Letters(1));
  EXPECT_EQ(fake.RowText(2), std::string(80, ' '));
  EXPECT_EQ(mem().Attr(80, 2), 0x1E);
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(fake.RowText(row), Letters(row - 1));
  // Attributes travel with the characters: row 3 now holds the old row 2, attribute 2 included.
  EXPECT_EQ(mem().Attr(1, 3), 2);
  EXPECT_EQ(fake.RowText(25), Letters(25));

  LetterRows();
  // The window still starts at screen row 2, so its row 1 is the row deleted here.
  ConsoleGotoXY(s, 1, 1);
  ConsoleDeleteLine(s);
  EXPECT_EQ(fake.RowText(1), Letters(1));
  for (int row = 2; row <= 23; ++row) EXPECT_EQ(fake.RowText(row), Letters(row + 1));
  EXPECT_EQ(fake.RowText(24), std::string(80, ' '));
  EXPECT_EQ(mem().Attr(1, 24), 0x1E);
  EXPECT_EQ(fake.RowText(25), Letters(25));
}

TEST_F(ConsoleTest, NarrowWindowMovesOnlyItsColumnsFromTheCursorRow) {
  LetterRows();
  s.textAttr = 0x70;
  ConsoleWindow(s, 10, 5, 20, 9);
  ConsoleGotoXY(s, 3, 2);  // screen row 6
  ConsoleInsertLine(s);
  EXPECT_EQ(fake.RowText(5), Letters(5));
  EXPECT_EQ(fake.RowText(6), RowOf('f', 10, 20, ' '));
  EXPECT_EQ(fake.RowText(7), RowOf('g', 10, 20, 'f'));
  EXPECT_EQ(fake.RowText(9), RowOf('i', 10, 20, 'h'));
  EXPECT_EQ(fake.RowText(10), Letters(10));

  // The cursor is still on row 6, so this undoes the insert except for row 9, whose 'i' cells were
  // pushed out of the window and come back blank.
  ConsoleDeleteLine(s);
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(fake.RowText(row), Letters(row));
  EXPECT_EQ(fake.RowText(9), RowOf('i', 10, 20, ' '));
  EXPECT_EQ(mem().Attr(15, 9), 0x70);
}

TEST_F(ConsoleTest, WindowCoordinatesAndRefusedWindows) {
  ConsoleWindow(s, 10, 5, 20, 9);
  ConsoleGotoXY(s, 2, 3);
  // Window column 2 is screen column 10 + 2 - 1 = 11, and window row 3 is 5 + 3 - 1 = 7.
  EXPECT_EQ(mem().cursorColumn, 11);
  EXPECT_EQ(mem().cursorRow, 7);
  EXPECT_EQ(ConsoleWhereX(s), 2);
  EXPECT_EQ(ConsoleWhereY(s), 3);
  ConsoleGotoXY(s, 12, 1);  // outside the window: ignored
  EXPECT_EQ(ConsoleWhereX(s), 2);
  ConsoleWindow(s, 1, 1, 81, 25);  // does not fit: ignored
  EXPECT_EQ(s.windowX1, 10);
  ConsoleWindow(s, 1, 1, 80, 26);
  EXPECT_EQ(s.windowY2, 9);
}

TEST_F(ConsoleTest, WritesWrapAtTheRightEdgeAndScrollAtTheBottom) {
  LetterRows();
  s.textAttr = 0x2F;
  ConsoleWindow(s, 10, 5, 14, 6);
  ConsoleWrite(s, "12345678");
  EXPECT_EQ(Chars(10, 5, 5), "12345");
  EXPECT_EQ(Chars(10, 6, 3), "678");
  EXPECT_EQ(mem().Attr(12, 6), 0x2F);
  // Ten characters fill the 5 by 2 window exactly, so the next one has no free cell without a
  // scroll.
  ConsoleWrite(s, "90");
  ConsoleWrite(s, "A");  // the window scrolls up one row
  EXPECT_EQ(Chars(10, 5, 5), "67890");
  EXPECT_EQ(Chars(10, 6, 5), "A    ");
  EXPECT_EQ(Chars(9, 5, 1), "e");
  EXPECT_EQ(Chars(15, 6, 1), "f");
  EXPECT_EQ(ConsoleWhereX(s), 2);
  EXPECT_EQ(ConsoleWhereY(s), 2);
}

TEST_F(ConsoleTest, ControlCharacters) {
  ConsoleGotoXY(s, 5, 3);
  // The literal is split after the bell because 'c' is a hex digit and would be read as part of
  // the \x07 escape. Backspace only steps back, so 'd' replaces 'c'; \n moves down without
  // returning to column 1, so 'f' lands in column 2.
  ConsoleWrite(s,
               "ab\x07"
               "c\bd\re\nf");
  EXPECT_EQ(fake.bells, 1);
  EXPECT_EQ(Chars(1, 3, 7), "e   abd");
  EXPECT_EQ(Chars(2, 4, 1), "f");
}

TEST_F(ConsoleTest, WriteLineStaysOnTheNormalScreen) {
  ConsoleGotoXY(s, 5, 3);
  ConsoleWriteLine(s, "Valid colours 0..18");
  EXPECT_EQ(Chars(5, 3, 19), "Valid colours 0..18");
  EXPECT_EQ(ConsoleWhereX(s), 1);
  EXPECT_EQ(ConsoleWhereY(s), 4);
  EXPECT_EQ(fake.normalScreen, std::vector<std::string>{"Valid colours 0..18"});
}

TEST_F(ConsoleTest, ClearScreenBlanksTheWindowOnly) {
  LetterRows();
  s.textAttr = 0x17;
  ConsoleWindow(s, 10, 5, 20, 9);
  ConsoleGotoXY(s, 4, 4);
  ConsoleClearScreen(s);
  EXPECT_EQ(fake.RowText(4), Letters(4));
  EXPECT_EQ(fake.RowText(7), RowOf('g', 10, 20, ' '));
  EXPECT_EQ(mem().Attr(20, 9), 0x17);
  EXPECT_EQ(mem().Attr(21, 9), 9);
  // Clearing also sends the cursor to the window's top left corner, screen column 10, row 5.
  EXPECT_EQ(mem().cursorColumn, 10);
  EXPECT_EQ(mem().cursorRow, 5);
}

TEST_F(ConsoleTest, SettingTheForegroundKeepsTheBackgroundAndClearsBlink) {
  s.textAttr = 0xB4;
  ConsoleSetForeground(s, 15);
  // 0xB4 is blink (0x80), background 3 and foreground 4; dropping blink and setting 15 gives 0x3F.
  EXPECT_EQ(s.textAttr, 0x3F);
  // Only the low four bits of the colour count, so 0x12 sets foreground 2.
  ConsoleSetForeground(s, 0x12);
  EXPECT_EQ(s.textAttr, 0x32);
}

TEST_F(ConsoleTest, KeysWithoutACharacterReadAsZeroThenTheScanCode) {
  EXPECT_FALSE(ConsoleKeyPressed(s));
  fake.PushChar('a');
  fake.PushScan(0x47);
  EXPECT_TRUE(ConsoleKeyPressed(s));
  EXPECT_EQ(ConsoleReadKey(s), 'a');
  EXPECT_EQ(ConsoleReadKey(s), 0);
  EXPECT_TRUE(ConsoleKeyPressed(s));  // the scan code is still to come
  EXPECT_EQ(ConsoleReadKey(s), 0x47);
  EXPECT_FALSE(ConsoleKeyPressed(s));
  EXPECT_THROW(ConsoleReadKey(s), NoMoreKeys);
  // The fake records the requested delay, which is what gets checked.
  ConsoleDelay(s, 1500);
  EXPECT_EQ(fake.pausedMs, 1500);
}

}  // namespace
}  // namespace tome
