// The information box.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

void ShowInfoBox(ViewerState& v);

}  // namespace tome
