/*
 * Puts a ScreenLayer into its start state; the video mode, read once after the console starts,
 * settles both the screen segment and the monochrome flag.
 */
#include "screen/screen_init.h"

#include "screen/console.h"
#include "screen/primitives.h"

namespace tome {

void InitScreenLayer(ScreenLayer& s) {
  ConsoleInit(s);

  // Screen primitives.
  uint8_t mode = VideoMode(s);
  if (mode == 7) {
    s.screenSegment = 0xB000;
    s.retraceWait = false;
  } else {
    s.screenSegment = 0xB800;
    s.retraceWait = !HasEgaVga(s);
  }

  // Pop-ups.
  s.popupDepth = 0;
  s.shadowAttr = MakeAttr(3, 0);

  // Keyboard.
  s.monoScreen = mode == 7;
  s.insertMode = true;
  s.extendedKey = false;
}

}  // namespace tome
