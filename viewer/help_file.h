// Where the help file HELP.DOC is.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer_state.h"

namespace tome {

// The help file is looked up the first time it is asked for: in the current
// directory, along PATH, beside the program and in ../share/tome beside it.
// HelpFound says whether there is one (v.helpFound holds kHelpNotLookedUp
// until then); HelpFilePath gives its full path, kept whole however long, or
// "" for none.
constexpr uint8_t kHelpNotLookedUp = 2;
bool HelpFound(ViewerState& v);
const std::string& HelpFilePath(ViewerState& v);

}  // namespace tome
