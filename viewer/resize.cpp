#include "viewer/resize.h"

#include "viewer/marking.h"
#include "viewer/renderer.h"
#include "viewer/status_bars.h"
#include "viewer/video.h"

namespace tome {

// The marked block may follow the window's bottom row, which moves with the
// row count.
void Resize(ViewerState& v) {
  SetUpVideo(v);
  UpdateMark(v);
  DrawStatusBars(v);
  DrawTextWindow(v);
}

}  // namespace tome
