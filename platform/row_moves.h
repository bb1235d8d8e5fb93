// Rows that moved between two screens: the block of rows that screen memory
// shows where the terminal showed them some rows higher or lower, as a page
// or a line down leaves them. The flush can then move them with the
// terminal's own line insert and delete, instead of drawing them again.
#pragma once

#include "platform/screen_memory.h"

namespace tome {

// Rows first..last (from 0) of the new screen show what rows
// first + shift .. last + shift of the old one showed. shift 0: none.
struct RowMove {
  int first = 0, last = -1;
  int shift = 0;  // > 0: the rows moved up; < 0: down
  bool Empty() const { return shift == 0; }
};

// The block of changed rows of `after` that `before` shows elsewhere with
// the most non-blank cells; none when the two screens differ in height or
// blinking, or no changed row with text is found elsewhere.
RowMove FindRowMove(const ScreenMemory& before, const ScreenMemory& after);

}  // namespace tome
