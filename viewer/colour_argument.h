// The colour scheme in force at start-up.
#pragma once

#include <string>
#include <vector>

#include "viewer/viewer_state.h"

namespace tome {

// Applies the book's scheme, then the one argument's; a bad argument writes
// the two lines and ends the program with exit code 0.
void SetUpColours(ViewerState& v, const std::vector<std::string>& args);

// Whether an argument is a colour-scheme number as SetUpColours reads it
// (its first six characters a whole number, in range or not).
bool IsSchemeArgument(const std::string& argument);

}  // namespace tome
