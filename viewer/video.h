// The display the viewer runs on: text mode, rows in use and video class.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Text mode 3 where a graphics mode is set, screenRows from the console, the
// console window over the whole screen, the video class; the cursor hidden.
void SetUpVideo(ViewerState& v);
// Monochrome, CGA or EGA/VGA, with blinking off.
void ClassifyVideo(ViewerState& v);

}  // namespace tome
