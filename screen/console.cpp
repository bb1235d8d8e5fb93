// The text console over screen memory: a window, the hardware cursor as its
// cursor, and a current attribute.
#include "screen/console.h"

#include <cstring>

#include "screen/cells.h"
#include "screen/primitives.h"

namespace tome {

namespace {

constexpr uint8_t kNormalAttr = 0x07;

void BlankRow(ScreenLayer& s, int row) {
  WriteRunAt(s, s.windowX1, row, s.textAttr, ' ', s.windowX2 - s.windowX1 + 1);
}

// Copies the window's part of one row onto another; rows off the screen
// are neither read nor written.
void CopyRow(ScreenMemory& m, int left, int width, int from, int to) {
  uint8_t* source = CellAt(m, CellIndex(left, from));
  uint8_t* target = CellAt(m, CellIndex(left, to));
  if (source == nullptr || target == nullptr) return;
  std::memcpy(target, source, static_cast<size_t>(width) * 2);
}

// Rows `row`..bottom of the window move up one; the bottom row is freed.
void DeleteRow(ScreenLayer& s, int row) {
  ScreenMemory& m = s.memory();
  const int width = s.windowX2 - s.windowX1 + 1;
  for (int r = row; r < s.windowY2; ++r) CopyRow(m, s.windowX1, width, r + 1, r);
  BlankRow(s, s.windowY2);
}

// Rows `row`..bottom of the window move down one; `row` is freed.
void InsertRow(ScreenLayer& s, int row) {
  ScreenMemory& m = s.memory();
  const int width = s.windowX2 - s.windowX1 + 1;
  for (int r = s.windowY2; r > row; --r) CopyRow(m, s.windowX1, width, r - 1, r);
  BlankRow(s, row);
}

void LineFeed(ScreenLayer& s) {
  ScreenMemory& m = s.memory();
  if (m.cursorRow < s.windowY2) {
    ++m.cursorRow;
  } else {
    DeleteRow(s, s.windowY1);
  }
}

void PutChar(ScreenLayer& s, uint8_t c) {
  ScreenMemory& m = s.memory();
  switch (c) {
    case 7:
      s.platform.Bell();
      return;
    case 8:
      if (m.cursorColumn > s.windowX1) --m.cursorColumn;
      return;
    case 10:
      LineFeed(s);
      return;
    case 13:
      m.cursorColumn = s.windowX1;
      return;
    default:
      break;
  }
  if (uint8_t* cell = CellAt(m, CellIndex(m.cursorColumn, m.cursorRow))) {
    cell[0] = c;
    cell[1] = s.textAttr;
  }
  if (++m.cursorColumn > s.windowX2) {
    m.cursorColumn = s.windowX1;
    LineFeed(s);
  }
}

}  // namespace

void ConsoleInit(ScreenLayer& s) {
  s.windowX1 = 1;
  s.windowY1 = 1;
  s.windowX2 = kScreenColumns;
  s.windowY2 = s.memory().rows;
  s.textAttr = kNormalAttr;
  s.pendingScan = -1;
}

void ConsoleSetTextMode3(ScreenLayer& s) {
  Registers regs;
  regs.ax = 0x0003;
  s.platform.VideoInterrupt(regs);
  ConsoleInit(s);
}

// A mode set of the current mode, then the 8x8 font, which gives as many rows
// as the display has for it.
void ConsoleSetFont8x8(ScreenLayer& s) {
  Registers mode;
  mode.ax = 0x0F00;
  s.platform.VideoInterrupt(mode);
  Registers set;
  set.ax = mode.al();
  s.platform.VideoInterrupt(set);
  Registers font;
  font.ax = 0x1112;
  s.platform.VideoInterrupt(font);
  ConsoleInit(s);
}

int ConsoleScreenBottom(ScreenLayer& s) {
  return s.memory().rows - 1;
}

void ConsoleSetForeground(ScreenLayer& s, uint8_t foreground) {
  s.textAttr = static_cast<uint8_t>((s.textAttr & 0x70) | (foreground & 0x0F));
}

// A window that does not fit on the screen is refused, as the console
// library does; a valid one homes the cursor.
void ConsoleWindow(ScreenLayer& s, int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kScreenColumns || y2 > s.memory().rows) return;
  s.windowX1 = x1;
  s.windowY1 = y1;
  s.windowX2 = x2;
  s.windowY2 = y2;
  ConsoleGotoXY(s, 1, 1);
}

// A position outside the window leaves the cursor where it is.
void ConsoleGotoXY(ScreenLayer& s, int column, int row) {
  int x = s.windowX1 + column - 1;
  int y = s.windowY1 + row - 1;
  if (column < 1 || row < 1 || x > s.windowX2 || y > s.windowY2) return;
  s.memory().cursorColumn = x;
  s.memory().cursorRow = y;
}

int ConsoleWhereX(ScreenLayer& s) {
  return s.memory().cursorColumn - s.windowX1 + 1;
}
int ConsoleWhereY(ScreenLayer& s) {
  return s.memory().cursorRow - s.windowY1 + 1;
}

void ConsoleWrite(ScreenLayer& s, std::string_view text) {
  for (char c : text) PutChar(s, static_cast<uint8_t>(c));
}

void ConsoleWriteLine(ScreenLayer& s, std::string_view text) {
  ConsoleWrite(s, text);
  ConsoleWrite(s, "\r\n");
  s.platform.KeepOnNormalScreen(std::string(text));
}

void ConsoleInsertLine(ScreenLayer& s) {
  InsertRow(s, s.memory().cursorRow);
}
void ConsoleDeleteLine(ScreenLayer& s) {
  DeleteRow(s, s.memory().cursorRow);
}

void ConsoleClearScreen(ScreenLayer& s) {
  for (int row = s.windowY1; row <= s.windowY2; ++row) BlankRow(s, row);
  ConsoleGotoXY(s, 1, 1);
}

bool ConsoleKeyPressed(ScreenLayer& s) {
  return s.pendingScan >= 0 || s.platform.KeyAvailable();
}

uint8_t ConsoleReadKey(ScreenLayer& s) {
  if (s.pendingScan >= 0) {
    uint8_t scan = static_cast<uint8_t>(s.pendingScan);
    s.pendingScan = -1;
    return scan;
  }
  BiosKey key = s.platform.ReadKey();
  if (key.ascii == 0) s.pendingScan = key.scan;
  return key.ascii;
}

void ConsoleDelay(ScreenLayer& s, int milliseconds) {
  s.platform.Pause(milliseconds);
}

}  // namespace tome
