#include "viewer/video.h"

#include "screen/console.h"
#include "screen/primitives.h"

namespace tome {

namespace {

constexpr uint8_t kGraphicsModesAbove = 7;

}  // namespace

void SetUpVideo(ViewerState& v) {
  ScreenLayer& s = v.screen;
  if (VideoMode(s) > kGraphicsModesAbove) ConsoleSetTextMode3(s);
  v.screenRows = static_cast<uint8_t>(ConsoleScreenBottom(s) + 1);
  // The console window is the whole screen of the rows now in use (they
  // change when the terminal is resized).
  ConsoleWindow(s, 1, 1, kScreenColumns, v.screenRows);
  ClassifyVideo(v);
  CursorOff(s);
}

void ClassifyVideo(ViewerState& v) {
  if (!IsColourDisplay(v.screen)) {
    v.videoClass = kClassMono;
  } else if (HasEgaVga(v.screen)) {
    v.videoClass = kClassEgaVga;
  } else {
    v.videoClass = kClassCga;
    v.cgaScrollFix = 1;
  }
  BlinkOff(v.screen, v.videoClass);
}

}  // namespace tome
