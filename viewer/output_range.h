// The choice of what to export or print: the whole book, the section, the
// screen or the marked block.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Asks on the bottom row for the range to output and sets rangeFirst and
// rangeLast. promptResult is 27 when the reader pressed Esc or nothing is
// marked for an M; answerKey holds the letter chosen (W, S, C or M).
void ChooseOutputRange(ViewerState& v);

}  // namespace tome
