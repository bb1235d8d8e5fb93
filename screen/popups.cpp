// Saved rectangles of cells and the stack of pop-up windows.
#include "screen/popups.h"

#include <memory>
#include <new>
#include <string>

#include "screen/cells.h"
#include "screen/primitives.h"

namespace tome {

namespace {

int RectWidth(int x1, int x2) {
  return (x2 - x1 + 1) & 0xFF;
}
int RectHeight(int y1, int y2) {
  return y2 >= y1 ? y2 - y1 + 1 : 0;
}

// Calls copy(cell, offset) for every on-screen cell of the rectangle, with
// the offset of its two bytes in a buffer that holds the rectangle row by row.
template <typename CopyCell>
void ForEachCell(ScreenLayer& s, int x1, int y1, int x2, int y2, CopyCell copy) {
  int width = RectWidth(x1, x2);
  for (int row = y1; row <= y2; ++row) {
    int index = CellIndex(x1, row);
    for (int i = 0; i < width; ++i) {
      if (uint8_t* cell = CellAt(s.memory(), index + i)) copy(cell, ((row - y1) * width + i) * 2);
    }
  }
}

void Shade(ScreenLayer& s, int column, int row) {
  WriteAt(s, column, row, s.shadowAttr, std::string(1, static_cast<char>(CharAt(s, column, row))));
}

}  // namespace

void SaveRect(ScreenLayer& s, int x1, int y1, int x2, int y2, uint8_t* buffer) {
  ForEachCell(s, x1, y1, x2, y2, [buffer](uint8_t* cell, int at) {
    buffer[at] = cell[0];
    buffer[at + 1] = cell[1];
  });
}

void RestoreRect(ScreenLayer& s, int x1, int y1, int x2, int y2, const uint8_t* buffer) {
  ForEachCell(s, x1, y1, x2, y2, [buffer](uint8_t* cell, int at) {
    cell[0] = buffer[at];
    cell[1] = buffer[at + 1];
  });
}

void ReadCell(ScreenLayer& s, int column, int row, uint8_t& character, uint8_t& attr) {
  uint8_t cell[2] = {0, 0};
  SaveRect(s, column, row, column, row, cell);
  character = cell[0];
  attr = cell[1];
}

uint8_t CharAt(ScreenLayer& s, int column, int row) {
  uint8_t character, attr;
  ReadCell(s, column, row, character, attr);
  return character;
}

// Styles 5..9 away from column 1 are the styles 0..4 with a shadow one
// column to the left and one row below, which is saved with the panel.
bool OpenPopup(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  if (s.popupDepth >= kPopupSlots) return false;
  bool shadow = style >= 5 && style <= 9 && x1 > 1;

  std::unique_ptr<PopupRecord> record;
  try {
    record = std::make_unique<PopupRecord>();
    record->x1 = static_cast<uint8_t>(shadow ? x1 - 1 : x1);
    record->y1 = static_cast<uint8_t>(y1);
    record->x2 = static_cast<uint8_t>(x2);
    record->y2 = static_cast<uint8_t>(shadow ? y2 + 1 : y2);
    size_t cells =
        static_cast<size_t>(RectWidth(record->x1, record->x2)) * RectHeight(record->y1, record->y2);
    record->savedCells.resize(cells * 2);
  } catch (const std::bad_alloc&) {
    return false;
  }

  SaveRect(s, record->x1, record->y1, record->x2, record->y2, record->savedCells.data());
  GetCursor(s, record->cursorColumn, record->cursorRow, record->cursorStart, record->cursorEnd);
  s.popupStack[s.popupDepth++] = std::move(record);

  DrawPanel(s, x1, y1, x2, y2, fg, bg, shadow ? style - 5 : style);
  if (shadow) {
    for (int row = y1 + 1; row <= y2 + 1; ++row) Shade(s, x1 - 1, row);
    for (int column = x1; column <= x2 - 1; ++column) Shade(s, column, y2 + 1);
  }
  return true;
}

void ClosePopup(ScreenLayer& s) {
  if (s.popupDepth == 0) return;
  std::unique_ptr<PopupRecord> record = std::move(s.popupStack[--s.popupDepth]);
  RestoreRect(s, record->x1, record->y1, record->x2, record->y2, record->savedCells.data());
  SetCursorPos(s, record->cursorColumn, record->cursorRow);
  SetCursorShape(s, record->cursorStart, record->cursorEnd);
}

}  // namespace tome
