// The text cursor: its shape, and its position through the console and the
// BIOS.
#include "screen/console.h"
#include "screen/popups.h"
#include "screen/primitives.h"

namespace tome {

namespace {

// Controls the text cursor by two routes. MoveCursor, CursorColumn and CursorRow go through the
// console and count from the window's corner; GetCursor and SetCursorPos go through the BIOS and
// count from the screen's corner, both from 1. Shape changes go through the BIOS alone.
constexpr uint16_t kHiddenCursor = 0x2000;

uint8_t ActivePage(ScreenLayer& s) {
  Registers regs;
  regs.ax = 0x0F00;
  s.platform.VideoInterrupt(regs);
  return regs.bh();
}

}  // namespace

void SetCursorShape(ScreenLayer& s, uint8_t start, uint8_t end) {
  Registers regs;
  regs.ax = 0x0100;
  // Start and end both 0 mean hidden; other pairs pack with start in the high byte, so 6 and 7
  // give 0607h.
  regs.cx = (start == 0 && end == 0) ? kHiddenCursor : static_cast<uint16_t>(start << 8 | end);
  s.platform.VideoInterrupt(regs);
}

void CursorOn(ScreenLayer& s) {
  if (s.screenSegment == 0xB000) {
    SetCursorShape(s, 12, 13);
  } else {
    SetCursorShape(s, 6, 7);
  }
}

void CursorOff(ScreenLayer& s) {
  SetCursorShape(s, 0, 0);
}

void MoveCursor(ScreenLayer& s, int column, int row) {
  ConsoleGotoXY(s, column, row);
}
int CursorColumn(ScreenLayer& s) {
  return ConsoleWhereX(s);
}
int CursorRow(ScreenLayer& s) {
  return ConsoleWhereY(s);
}

void WriteHere(ScreenLayer& s, std::string_view text) {
  int column = CursorColumn(s);
  int row = CursorRow(s);
  WriteAt(s, column, row, s.textAttr, text);
  MoveCursor(s, column + static_cast<int>(text.size()), row);
}

void GetCursor(ScreenLayer& s, uint8_t& column, uint8_t& row, uint8_t& start, uint8_t& end) {
  Registers regs;
  regs.ax = 0x0300;
  regs.set_bh(ActivePage(s));
  s.platform.VideoInterrupt(regs);
  column = regs.dl() + 1;
  row = regs.dh() + 1;
  // The mask drops the hide bit, so a hidden cursor reads back as 0 and 0, which SetCursorShape
  // turns into hidden again.
  start = regs.ch() & 0x0F;
  end = regs.cl() & 0x0F;
}

void SetCursorPos(ScreenLayer& s, int column, int row) {
  Registers regs;
  regs.ax = 0x0200;
  regs.set_bh(ActivePage(s));
  regs.set_dh(static_cast<uint8_t>(row - 1));
  regs.set_dl(static_cast<uint8_t>(column - 1));
  s.platform.VideoInterrupt(regs);
}

}  // namespace tome
