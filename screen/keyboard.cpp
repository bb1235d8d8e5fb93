// Key reports and console text at a position.
#include "screen/keyboard.h"

#include "screen/console.h"
#include "screen/primitives.h"

namespace tome {

// The platform blocks while it waits, so there is no polling loop here.
uint8_t ReadKeyCode(ScreenLayer& s) {
  uint8_t c = ConsoleReadKey(s);
  s.extendedKey = c == 0;
  return s.extendedKey ? ConsoleReadKey(s) : c;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  UpperCaseInPlace(upper);
  return upper;
}

void UpperCaseInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
}

void WriteXY(ScreenLayer& s, int column, int row, std::string_view text) {
  ConsoleGotoXY(s, column, row);
  ConsoleWrite(s, text);
}

void EditCursor(ScreenLayer& s) {
  if (s.monoScreen) {
    SetCursorShape(s, 12, 13);
  } else {
    SetCursorShape(s, 6, 7);
  }
}

}  // namespace tome
