// Hands search, export and printing to the viewer's key loop.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// F, R (Enter, Ctrl+L), T and P: binds the viewer's output commands.
void BindOutputCommands(ViewerState& v);

}  // namespace tome
