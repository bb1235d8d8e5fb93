// Where the contents-menu entries stand, and where Left and Right lead.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Where the entries stand: layout 1, 2 or 3 columns.
struct MenuLayout {
  int layout = 1;
  int columnStart[3] = {0, 0, 0};
  int top = 0;
  int r1 = 0;          // layout 2: entries in column 1
  int c1 = 0, c2 = 0;  // layout 3: last entry of columns 1 and 2
};

// The layout of `count` entries of `width` characters (no cutting).
MenuLayout LayoutFor(int count, int width);
// Computes the layout for the current menu (layout 3 cuts entries to 22). On
// a screen of fewer than 25 rows a box menu's entries move up to stay clear
// of the bottom row (FitMenuRows).
MenuLayout ComputeMenuLayout(ViewerState& v);
// Moves the entries up until the longest column ends on `lastRow` at the
// latest, but not above `firstRow`.
void FitMenuRows(MenuLayout& m, int count, int firstRow, int lastRow);
// The number of heading lines above a box menu, 0..3.
int HeadingCount(const ViewerState& v);
// Column and row of an entry (1..count) in a layout.
void MenuEntryPosition(const MenuLayout& m, int entry, int& column, int& row);
// The entry a Left or Right key leads to.
int MenuMoveLeft(const MenuLayout& m, int entry, int count);
int MenuMoveRight(const MenuLayout& m, int entry, int count);
// The number of menu entries, read as at most the descriptor's 56.
int MenuEntryCount(const ViewerState& v);

}  // namespace tome
