// The key loop and navigation.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace tome {

void MainLoop(ViewerState& v);
uint16_t SectionStart(ViewerState& v);
uint16_t SectionEnd(ViewerState& v);

}  // namespace tome
