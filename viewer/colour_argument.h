// The colour scheme in force at start-up.
#pragma once

#include <string>
#include <vector>

#include "viewer/viewer_state.h"

namespace tome {

// Applies the book's scheme, then the one argument's; a bad argument writes
// the two lines and ends the program with exit code 0.
void SetUpColours(ViewerState& v, const std::vector<std::string>& args);

}  // namespace tome
