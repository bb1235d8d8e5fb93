// The title bar (row 1) and the key bar (row screenRows).
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

void DrawStatusBars(ViewerState& v);
void DrawPosition(ViewerState& v);
void DrawSectionLabel(ViewerState& v, int entry);

}  // namespace tome
