// The text window: rows 2 .. screenRows - 1, drawn straight from the stored lines.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace tome {

void DrawLine(ViewerState& v, uint16_t line, int row);
void DrawTextWindow(ViewerState& v);
enum class ScrollDirection { Down, Up };
void ScrollTextWindow(ViewerState& v, ScrollDirection direction);

}  // namespace tome
