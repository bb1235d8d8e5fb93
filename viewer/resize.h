// A change of the terminal's size while the text is shown.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Takes the new row count and repaints the bars and the text window.
void Resize(ViewerState& v);

}  // namespace tome
