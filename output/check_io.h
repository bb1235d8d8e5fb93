// The I/O-result check that follows every file and printer operation.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Reads and clears the pending I/O result; ioError becomes 1 when it was not
// zero, else 0.
void CheckIo(ViewerState& v);

}  // namespace tome
