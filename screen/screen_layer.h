// The state of the screen and keyboard layer, in one record that a test can
// make fresh over a test double. Every operation of this folder takes it
// first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace tome {

// One open pop-up: the cells under it and the cursor as it was.
struct PopupRecord {
  std::vector<uint8_t> savedCells;         // 2 bytes a cell, rows top to bottom
  uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the rectangle saved (shadow included)
  uint8_t cursorColumn = 1, cursorRow = 1;
  uint8_t cursorStart = 0, cursorEnd = 0;
};

constexpr int kPopupSlots = 10;

struct ScreenLayer {
  explicit ScreenLayer(Platform& p) : platform(p) {}

  Platform& platform;
  ScreenMemory& memory() { return platform.Screen(); }

  // Screen primitives.
  uint16_t screenSegment = 0xB800;  // B000h in video mode 7, else B800h
  bool retraceWait = false;         // CGA-class adapter (kept for the record)

  // Text console: window (1-based, inclusive), current text attribute, and
  // the scan code still to be returned after a 0 from ConsoleReadKey.
  int windowX1 = 1, windowY1 = 1, windowX2 = 80, windowY2 = 25;
  uint8_t textAttr = 0x07;
  int pendingScan = -1;

  // Pop-up stack, slots 1..10 used from the bottom; depth 0 at start.
  std::array<std::unique_ptr<PopupRecord>, kPopupSlots> popupStack;
  int popupDepth = 0;
  uint8_t shadowAttr = 0x03;

  // Keyboard and line input.
  bool extendedKey = false;  // the last ReadKeyCode gave a scan code
  bool insertMode = true;    // lives for the whole run
  bool monoScreen = false;   // video mode 7 at start-up
};

}  // namespace tome
