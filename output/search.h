// Finding a text in the book: the F key and its repeat (R, Enter, Ctrl+L).
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// F (repeatSearch 0): asks for the text and the scope, then scans. A repeat
// (repeatSearch 1) scans the last range again from lastHitLine. A hit moves
// the window so that the line stands on row 12 (or topLine 1 for lines up to
// 10) and paints the matched characters in hitAttr.
void FindText(ViewerState& v);
// R, Enter and Ctrl+L: FindText as a repeat, when there is a text to find.
void RepeatFindText(ViewerState& v);
// The centred notice that nothing was found, in yellow on black.
void ShowSearchFailure(ViewerState& v);

}  // namespace tome
