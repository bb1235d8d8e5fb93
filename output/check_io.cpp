/*
 * Folds the pending I/O result into ioError, overwriting the verdict of the check before.
 */
#include "output/check_io.h"

namespace tome {

void CheckIo(ViewerState& v) {
  v.ioError = v.ioResult.Take() != 0 ? 1 : 0;
}

}  // namespace tome
