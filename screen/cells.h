// Cells of screen memory by linear index: (row - 1) * 80 + (column - 1),
// counted from 0 at the top left. Only the rows of the current mode are on
// the screen; everything else is off it and never read or written.
#pragma once

#include <cstdint>

#include "platform/screen_memory.h"

namespace tome {

inline int CellIndex(int column, int row) {
  return (row - 1) * kScreenColumns + (column - 1);
}

// The two bytes (character, attribute) of the cell, or nullptr off the screen.
inline uint8_t* CellAt(ScreenMemory& memory, int index) {
  if (index < 0 || index >= memory.CellCount()) return nullptr;
  return &memory.bytes[index * 2];
}

}  // namespace tome
