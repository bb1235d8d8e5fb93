// The key loop and navigation.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace tome {

// Key codes are compared upper-cased: 61h..7Ah become 41h..5Ah, extended
// scan codes included; every other code stays.
inline uint8_t UpperKey(uint8_t code) {
  return code >= 0x61 && code <= 0x7A ? static_cast<uint8_t>(code - 0x20) : code;
}

// Reads and dispatches keys until an ordinary Q.
void MainLoop(ViewerState& v);
uint16_t SectionStart(ViewerState& v);
uint16_t SectionEnd(ViewerState& v);

}  // namespace tome
