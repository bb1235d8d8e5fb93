/*
 * Turns the pending I/O result into a yes-or-no failure answer, consuming it.
 */
#include "output/check_io.h"

namespace tome {

bool CheckIo(ViewerState& v) {
  return v.ioResult.Take() != 0;
}

}  // namespace tome
