// The marked block.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace tome {

// min(topLine + screenRows - 3, lineCount): the line on the window's bottom row.
uint16_t LastVisibleLine(const ViewerState& v);
// Brings the marked block up to date after the window moved.
void UpdateMark(ViewerState& v);
// The B key: marking off when a block is marked, else a new block at the
// last visible line whose end follows the window; the window is redrawn.
void ToggleMarking(ViewerState& v);

}  // namespace tome
