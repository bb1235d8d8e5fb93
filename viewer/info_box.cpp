// The information box: the book's information lines, centred in a framed
// pop-up over the text. Closing it gives back the screen and the cursor
// exactly as they were.
#include "viewer/info_box.h"

#include <algorithm>

#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/colour_schemes.h"
#include "viewer/prompts.h"
#include "viewer/resize.h"

namespace tome {

namespace {

// Opens the box over what the screen shows and writes the lines into it.
bool OpenInfoBox(ViewerState& v) {
  ScreenLayer& s = v.screen;
  int fg, bg;
  BoxColours(v, fg, bg);
  if (!OpenPopup(s, 8, 6, 72, 20, fg, bg, 1)) return false;
  const int count = std::min<int>(v.book.Byte(offset::kInfoCount), kInfoLinesMax);
  for (int i = 1; i <= count; ++i) {
    WriteCentred(s, 10, 70, 7 + i, fg, bg, v.book.String(offset::InfoLine(i), kInfoLineMax));
  }
  return true;
}

}  // namespace

// After a resize the box is closed, the viewer's screen painted at the new
// size and the box opened again over it, so that closing it later gives back
// a screen of the new size.
void ShowInfoBox(ViewerState& v) {
  if (!OpenInfoBox(v)) return;
  WaitForAnyKey(v, [&] {
    ClosePopup(v.screen);
    Resize(v);
    OpenInfoBox(v);
  });
  ClosePopup(v.screen);
  UseTextAttr(v);
}

}  // namespace tome
