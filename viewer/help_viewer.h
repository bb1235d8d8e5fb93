// The help page read from HELP.DOC.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

void ShowHelp(ViewerState& v);

}  // namespace tome
