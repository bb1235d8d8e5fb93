// Rows that moved are scrolled into place with the terminal's line delete
// and insert where that is shorter than drawing them, and only then.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/row_moves.h"
#include "platform/screen_flush.h"
#include "platform/terminal_caps.h"
#include "tests/platform/flush_test_support.h"

namespace tome {
namespace {

TerminalCaps Xterm() {
  std::string error;
  std::optional<TerminalCaps> caps = LoadTerminalCaps("xterm-256color", error);
  EXPECT_TRUE(caps) << error;
  TerminalCaps loaded = caps.value_or(TerminalCaps{});
  loaded.utf8 = true;
  return loaded;
}

// Line n of a text of words: no two lines alike.
std::string TextLine(int n) {
  const char* words[] = {"garden", "soil", "the", "and", "seed", "spade", "of", "rain", "grew"};
  std::string line = std::to_string(n);
  for (int k = 0; line.size() < 60; ++k) line += std::string(" ") + words[(n * 7 + k * k) % 9];
  return line;
}

// A viewer's screen: a bar on the first and last rows, and between them
// rows of text, the first of them line `first` of a text.
ScreenMemory Page(int first) {
  ScreenMemory screen;
  screen.cursorHidden = true;
  screen.blink = false;
  for (int row = 1; row <= screen.rows; ++row) {
    const bool bar = row == 1 || row == screen.rows;
    const std::string text = bar ? "Bar" : TextLine(first + row - 2);
    for (int column = 1; column <= kScreenColumns; ++column) {
      const size_t i = static_cast<size_t>(column - 1);
      screen.Char(column, row) = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
      screen.Attr(column, row) = bar ? 0x70 : 0x07;
    }
  }
  return screen;
}

TEST(RowMoveTest, FindsTheBlockOfRowsThatMoved) {
  const ScreenMemory page = Page(1);
  RowMove move = FindRowMove(page, Page(23));  // a page on: one line is kept
  EXPECT_EQ(move.first, 1);
  EXPECT_EQ(move.last, 1);
  EXPECT_EQ(move.shift, 22);
  move = FindRowMove(page, Page(0));  // a line back
  EXPECT_EQ(move.first, 2);
  EXPECT_EQ(move.last, 23);
  EXPECT_EQ(move.shift, -1);
  EXPECT_TRUE(FindRowMove(page, page).Empty());
  ScreenMemory taller = Page(2);
  taller.rows = 50;
  EXPECT_TRUE(FindRowMove(page, taller).Empty());
}

// Of two blocks that moved, the one with more cells that show a character
// is taken: 00h, 20h and FFh show none, whatever their attribute.
TEST(RowMoveTest, TakesTheBlockThatShowsMoreCharacters) {
  ScreenMemory before = Page(1);
  auto fill = [](ScreenMemory& screen, int row, uint8_t character, uint8_t attribute) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      screen.Char(column, row) = column % 3 == 0 ? character : (column % 3 == 1 ? 0xFF : 0x00);
      screen.Attr(column, row) = attribute;
    }
  };
  // Rows 3 to 8 of blanks of three kinds, row 12 with a few letters.
  for (int row = 3; row <= 8; ++row) fill(before, row, ' ', static_cast<uint8_t>(0x10 + row));
  fill(before, 12, 'a', 0x07);
  ScreenMemory after = before;
  // The six rows of blanks move up two rows, row 12 down one.
  for (int row = 3; row <= 8; ++row) fill(after, row - 2, ' ', static_cast<uint8_t>(0x10 + row));
  fill(after, 13, 'a', 0x07);
  const RowMove move = FindRowMove(before, after);
  EXPECT_EQ(move.first, 12);
  EXPECT_EQ(move.last, 12);
  EXPECT_EQ(move.shift, -1);
}

TEST(ScreenFlushScrollTest, APageOrALineOnDeletesAndInsertsLines) {
  const TerminalCaps caps = Xterm();
  TerminalCaps plain = caps;
  plain.insertLines = plain.deleteLines = ParamString();
  const ScreenMemory page = Page(1);
  const std::string pageOn = FlushBytes(caps, ColourModel::Colour16, page, Page(23));
  EXPECT_NE(pageOn.find("\x1b[22M"), std::string::npos);
  EXPECT_NE(pageOn.find("\x1b[22L"), std::string::npos);
  EXPECT_LT(pageOn.size(), FlushBytes(plain, ColourModel::Colour16, page, Page(23)).size());

  // A line on: one line out at the top of the text, one in at its bottom,
  // and only the new line drawn.
  const std::string lineOn = FlushBytes(caps, ColourModel::Colour16, page, Page(2));
  EXPECT_NE(lineOn.find(caps.deleteLines.Expanded(1)), std::string::npos);
  EXPECT_NE(lineOn.find(caps.insertLines.Expanded(1)), std::string::npos);
  EXPECT_NE(lineOn.find(TextLine(24)), std::string::npos);
  EXPECT_LT(lineOn.size(), TextLine(24).size() + 30);
}

// The viewer's page move: the status bar, where the cursor was left in the
// bar's colours, changes too. It is drawn before the scroll switches to the
// text's colours, so that the colours are switched once, not twice.
TEST(ScreenFlushScrollTest, TheChangedBarUnderTheCursorGoesBeforeTheScroll) {
  const TerminalCaps caps = Xterm();
  ScreenMemory before = Page(1), after = Page(23);
  const int bar = before.rows;
  before.Char(5, bar) = '1';
  after.Char(5, bar) = '2';
  ScreenFlush flush(caps, ColourModel::Colour16);
  TerminalState state;
  std::string out;
  flush.Repaint(before, state, out);  // ends on the bar, in its colours
  out.clear();
  flush.Flush(before, after, state, out);
  const size_t scroll = out.find("\x1b[22M");
  ASSERT_NE(scroll, std::string::npos) << out;
  EXPECT_LT(out.find('2'), scroll) << out;
  size_t switches = 0;
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const size_t end = out.find_first_not_of("0123456789;", at + 2);
    switches += end != std::string::npos && out[end] == 'm';
  }
  EXPECT_EQ(switches, 1u) << out;
}

// A line indented by a few blanks is reached from the line's start by
// writing the blanks again where that is shorter than a move to its column.
TEST(ScreenFlushScrollTest, AnIndentedLineIsReachedByItsBlanks) {
  const TerminalCaps caps = Xterm();
  ScreenMemory before = BlankScreen(0x07), after = BlankScreen(0x07);
  for (ScreenMemory* screen : {&before, &after}) screen->Char(1, 1) = 'x';
  const std::string lines[] = {"the first line", "  second", "    third"};
  for (int i = 0; i < 3; ++i) {
    for (size_t c = 0; c < lines[i].size(); ++c) {
      after.Char(static_cast<int>(c) + 1, i + 3) = static_cast<uint8_t>(lines[i][c]);
    }
  }
  const std::string out = FlushBytes(caps, ColourModel::Colour16, before, after);
  EXPECT_NE(out.find("line\r\n  second"), std::string::npos) << out;
  EXPECT_NE(out.find("second\n\x1b[5Gthird"), std::string::npos) << out;  // a move is shorter
}

// A page that keeps no line of the old one: its rows are cleared by line
// delete and insert and drawn on blanks, which is shorter than drawing them
// over the old text (that needs el wherever a new line is the shorter).
TEST(ScreenFlushScrollTest, ANewPageWithNoLineKeptClearsTheTextRows) {
  const TerminalCaps caps = Xterm();
  TerminalCaps plain = caps;
  plain.insertLines = plain.deleteLines = ParamString();
  const ScreenMemory before = Page(1);
  ScreenMemory after = Page(200);
  for (int row = 2; row < after.rows; row += 2) {  // short lines among long ones
    for (int column = 20; column <= kScreenColumns; ++column) after.Char(column, row) = ' ';
  }
  const std::string out = FlushBytes(caps, ColourModel::Colour16, before, after);
  EXPECT_NE(out.find("\x1b[23M"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[23L"), std::string::npos) << out;
  EXPECT_LT(out.size(), FlushBytes(plain, ColourModel::Colour16, before, after).size());
}

// The page again after what covered it: under a framed window (the rows'
// last cells a line, not a blank) its rows are cleared by line delete and
// insert and drawn on blanks; in other colours before (the last cells
// blanks of another look) it is drawn over, so that its blanks are written
// as a repaint writes them.
TEST(ScreenFlushScrollTest, ThePageFromUnderAWindowClearsItsRows) {
  const TerminalCaps caps = Xterm();
  const ScreenMemory page = Page(1);
  ScreenMemory window = page, recoloured = page;
  for (int row = 1; row <= page.rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const bool edge = column == 1 || column == kScreenColumns;
      window.Char(column, row) = edge ? 0xB3 : ' ';
      window.Attr(column, row) = 0x1F;
      recoloured.Attr(column, row) = page.Attr(column, row) == 0x07 ? 0x17 : 0x71;
    }
  }
  const std::string fromWindow = FlushBytes(caps, ColourModel::Colour16, window, page);
  EXPECT_NE(fromWindow.find("\x1b[23M"), std::string::npos) << fromWindow;
  EXPECT_NE(fromWindow.find("\x1b[23L"), std::string::npos) << fromWindow;
  const std::string fromColours = FlushBytes(caps, ColourModel::Colour16, recoloured, page);
  EXPECT_EQ(fromColours.find("\x1b[23M"), std::string::npos) << fromColours;
}

// The text window's first row, from the bottom of the screen: home and one
// line down is shorter than an address or a return and a row address.
TEST(ScreenFlushScrollTest, TheSecondRowIsReachedFromHome) {
  const TerminalCaps caps = Xterm();
  ScreenMemory before = Page(1), after = Page(1);
  after.Char(1, 2) = 'Z';
  const std::string out = FlushBytes(caps, ColourModel::Colour16, before, after);
  EXPECT_EQ(out.rfind("\x1b[H\n", 0), 0u) << out;
}

TEST(ScreenFlushScrollTest, ARowTooShortToPayForTheMoveIsDrawn) {
  const TerminalCaps caps = Xterm();
  ScreenMemory before = Page(1), after = Page(1);
  for (ScreenMemory* screen : {&before, &after}) {
    for (int row = 2; row < screen->rows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) screen->Char(column, row) = ' ';
    }
  }
  before.Char(1, 3) = 'x';
  after.Char(1, 4) = 'x';  // one character one row lower
  const std::string out = FlushBytes(caps, ColourModel::Colour16, before, after);
  EXPECT_EQ(out.find(caps.insertLines.Expanded(1)), std::string::npos);
  EXPECT_LT(out.size(), 20u) << out;
}

}  // namespace
}  // namespace tome
