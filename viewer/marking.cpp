#include "viewer/marking.h"

#include <algorithm>

#include "viewer/renderer.h"

namespace tome {

uint16_t LastVisibleLine(const ViewerState& v) {
  int last = v.topLine + v.screenRows - 3;
  return static_cast<uint16_t>(std::min<int>(last, v.lineCount));
}

void UpdateMark(ViewerState& v) {
  const uint16_t old = v.markFirst;
  if (v.marking && v.markFollows) {
    const uint16_t b = LastVisibleLine(v);
    v.markFirst = std::min(v.markAnchor, b);
    v.markLast = std::max(v.markAnchor, b);
  }
  // In rights mode 3 a block never holds more than markedMaxLines lines; when
  // it would, it keeps the first line it had before this update.
  const int maxLines = v.book.Word(offset::kMarkedMaxLines);
  if (v.book.Byte(offset::kOutputRights) == 3 && v.markLast - v.markFirst >= maxLines) {
    v.markFirst = old;
    v.markLast = static_cast<uint16_t>(std::min<int>(old + maxLines - 1, v.lineCount));
  }
}

void ToggleMarking(ViewerState& v) {
  if (v.marking) {
    v.marking = 0;
  } else {
    v.marking = 1;
    v.markFollows = 1;
    v.markAnchor = LastVisibleLine(v);
    v.markFirst = v.markLast = v.markAnchor;
  }
  DrawTextWindow(v);
}

}  // namespace tome
