// Screens and flushes for the presenter's tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen_flush.h"
#include "platform/screen_memory.h"
#include "platform/terminal_caps.h"

namespace tome {

// `rows` rows of blanks in one attribute, the cursor hidden, blinking off.
inline ScreenMemory BlankScreen(uint8_t attribute, int rows = 25) {
  ScreenMemory screen;
  screen.rows = rows;
  for (size_t i = 0; i < screen.bytes.size(); i += 2) {
    screen.bytes[i] = ' ';
    screen.bytes[i + 1] = attribute;
  }
  screen.cursorHidden = true;
  screen.blink = false;
  return screen;
}

// The bytes that turn `before` into `after` on a terminal that shows `before`.
inline std::string FlushBytes(const TerminalCaps& caps, ColourModel model,
                              const ScreenMemory& before, const ScreenMemory& after) {
  ScreenFlush flush(caps, model);
  TerminalState state;
  std::string out;
  flush.Repaint(before, state, out);
  out.clear();
  flush.Flush(before, after, state, out);
  return out;
}

}  // namespace tome
