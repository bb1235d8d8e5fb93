// Start-up of the viewer.
#pragma once

#include <string>
#include <vector>

#include "viewer/viewer_state.h"

namespace tome {

// StartUp, MainLoop, ShutDown. `args` are the command-line arguments after
// the program name.
void RunViewer(ViewerState& v, const std::vector<std::string>& args);
void StartUp(ViewerState& v, const std::vector<std::string>& args);
void PadMenuEntries(ViewerState& v);

}  // namespace tome
