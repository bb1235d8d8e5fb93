// The contents menu.
#pragma once

#include <string>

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

// Computes the layout for the current menu (layout 3 cuts entries to 22).
MenuLayout ComputeMenuLayout(ViewerState& v);
// The entry a Left or Right key leads to.
int MenuMoveLeft(const MenuLayout& m, int entry, int count);
int MenuMoveRight(const MenuLayout& m, int entry, int count);

void OpenMenu(ViewerState& v);
void RunMenu(ViewerState& v);
std::string MenuSidePiece(ViewerState& v, int side);

}  // namespace tome
