// Key reading with extended keys, and one-line input editing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/screen_layer.h"

namespace tome {

// PC scan codes the layers above compare with (ExtendedKey set).
namespace scan {
constexpr uint8_t kShiftTab = 0x0F, kAltC = 0x2E, kF1 = 0x3B, kF10 = 0x44, kHome = 0x47, kUp = 0x48,
                  kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                  kPgDn = 0x51, kIns = 0x52, kDel = 0x53, kShiftF1 = 0x54, kShiftF3 = 0x56,
                  kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlPgDn = 0x76, kCtrlPgUp = 0x84;
}  // namespace scan

// Key codes are compared upper-cased: 61h..7Ah become 41h..5Ah, extended
// scan codes included; every other code stays.
inline uint8_t UpperKey(uint8_t code) {
  return code >= 0x61 && code <= 0x7A ? static_cast<uint8_t>(code - 0x20) : code;
}

// Waits for a key; sets s.extendedKey. Returns the character, or the scan
// code when the key has none.
uint8_t ReadKeyCode(ScreenLayer& s);
// True for the report ReadKeyCode gives once after the terminal changed size.
inline bool IsResizeKey(const ScreenLayer& s, uint8_t key) {
  return s.extendedKey && key == kResizeScan;
}
// a..z become A..Z; nothing else changes.
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string& text);
// Moves the console cursor and writes the text through console output.
void WriteXY(ScreenLayer& s, int column, int row, std::string_view text);
// The underline editing cursor (lines 6..7, or 12..13 on a monochrome screen).
void EditCursor(ScreenLayer& s);
// Called when the terminal changed size while a field waits: paints the
// screen anew around the field and returns the row the field now stands on.
using FieldRepaint = std::function<int()>;
// Edits one line in place; returns the edited text (the initial one after
// Esc) and the key that ended the edit (13, 27, or scan 48h/50h with
// extendedKey set). A resize is no key: `repaint` (if any) paints the screen
// around the field, and the field is drawn again where it returns.
std::string EditLine(ScreenLayer& s, int column, int row, int width, const std::string& initial,
                     uint8_t& endingKey, const FieldRepaint& repaint = {});
// A prompt and an editing field of `width` cells on one row.
void InputField(ScreenLayer& s, int column, int row, int width, std::string_view prompt,
                std::string& text, uint8_t& endingKey, const FieldRepaint& repaint = {});

}  // namespace tome
