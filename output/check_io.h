// The I/O-result check that follows every file and printer operation.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Reads and clears the pending I/O result; true when it was not zero (the
// operation it followed failed).
bool CheckIo(ViewerState& v);

}  // namespace tome
