// The key loop.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Reads and dispatches keys until an ordinary Q.
void MainLoop(ViewerState& v);

}  // namespace tome
