// Writing a range of the book to a text file: the T key.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Asks for the range and the file name (and, for an existing file, whether
// to append or overwrite) and writes the lines: two empty lines first, then
// each line with the margin in front and CR LF behind, screen-only lines
// left out, emphasis as "<" and ">", form feed as a blank, the hidden
// character dropped. Esc between lines stops; a file this export created or
// overwrote is then deleted, one it appended to is kept.
void ExportRange(ViewerState& v);

}  // namespace tome
