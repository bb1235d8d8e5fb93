/*
 * Reverses SetUpVideo's blink and cursor changes, then clears the screen.
 */
#include "viewer/shutdown.h"

#include "screen/console.h"
#include "screen/primitives.h"

namespace tome {

void ShutDown(ViewerState& v) {
  BlinkOn(v.screen, v.videoClass);
  CursorOn(v.screen);
  // StartUp saved this value just after SetUpColours ran.
  v.screen.textAttr = v.savedTextAttr;
  ConsoleClearScreen(v.screen);
}

}  // namespace tome
