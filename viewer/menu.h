// The contents menu: drawing it, choosing an entry, and the quit box.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer_state.h"

namespace tome {

// The colours the menu is drawn in while it is open.
struct MenuColours {
  int fg = 15, bg = 1;       // the menu colour
  uint8_t selection = 0x30;  // the highlighted entry
};

// The colours of the decoration level (on a colour display a level above 50
// is reset to 1 first).
MenuColours MenuColoursFor(ViewerState& v);
// The menu on a cleared screen, then the text: at the chosen entry's
// section after Enter, where it was after C. Returns the key that closed the
// menu, Enter (13) or C; Q ends the program.
uint8_t OpenMenu(ViewerState& v);
uint8_t RunMenu(ViewerState& v);
std::string MenuSidePiece(ViewerState& v, int side);

}  // namespace tome
