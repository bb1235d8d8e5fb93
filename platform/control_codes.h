// The ASCII control codes that every layer compares with: as bytes of the
// terminal's input and of files, and as the PC key codes of the keys that
// type them.
#pragma once

#include <cstdint>

namespace tome {

constexpr uint8_t kBackspace = 8, kEnter = 13, kEsc = 27;

}  // namespace tome
