// The information box: the book's information lines, centred in a framed
// pop-up over the text. Closing it gives back the screen and the cursor
// exactly as they were.
#include "viewer/info_box.h"

#include <algorithm>

#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/prompts.h"
#include "viewer/startup.h"

namespace tome {

void ShowInfoBox(ViewerState& v) {
  ScreenLayer& s = v.screen;
  int fg, bg;
  BoxColours(v, fg, bg);
  if (!OpenPopup(s, 8, 6, 72, 20, fg, bg, 1)) return;
  const int count = std::min<int>(v.book.Byte(offset::kInfoCount), kInfoLinesMax);
  for (int i = 1; i <= count; ++i) {
    WriteCentred(s, 10, 70, 7 + i, fg, bg, v.book.String(offset::InfoLine(i), kInfoLineMax));
  }
  WaitForAnyKey(v);
  ClosePopup(s);
  UseTextAttr(v);
}

}  // namespace tome
