// Giving the terminal back as the viewer found it.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Blinking and the cursor on again, the console's own attribute, the screen
// cleared: before the program ends or another one runs.
void ShutDown(ViewerState& v);

}  // namespace tome
