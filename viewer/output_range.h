// The choice of what to export or print: the whole book, the section, the
// screen or the marked block.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Asks on the bottom row for the range to output and sets rangeFirst and
// rangeLast. Returns the letter chosen (W, S, C or M), or Esc (27) when the
// reader pressed Esc or nothing is marked for an M: no output then.
uint8_t ChooseOutputRange(ViewerState& v);

}  // namespace tome
