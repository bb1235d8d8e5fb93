// What export, printing and search share: the text of a book line as it
// goes out, and the look for Esc between lines.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer_state.h"

namespace tome {

// The text of a line as export and printing send it: style codes kept, the
// margin in front (picture lines too), cut to 255 characters. False for a
// screen-only line, which is never sent; the text is then left undefined.
bool OutputLineText(ViewerState& v, uint16_t line, std::string& text);
// Reads a waiting key, if there is one: true for a plain Esc. Other keys
// are dropped.
bool EscPressed(ViewerState& v);

}  // namespace tome
