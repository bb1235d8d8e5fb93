/*
 * Builds the outgoing text of book lines and polls the keyboard between them.
 */
#include "output/output_line.h"

#include "book/line_reader.h"
#include "platform/control_codes.h"
#include "screen/console.h"
#include "screen/keyboard.h"

namespace tome {

namespace {

constexpr size_t kLineMax = 255;

}  // namespace

bool OutputLineText(ViewerState& v, uint16_t line, std::string& text) {
  ExtractLine(v.reader, line, true, text);
  if (!v.reader.isPicture && text.starts_with("-C-")) return false;
  text.insert(0, v.marginString);
  // The margin counts towards the limit: 5 margin characters leave 250 for the line.
  if (text.size() > kLineMax) text.resize(kLineMax);
  return true;
}

bool EscPressed(ViewerState& v) {
  // With no key waiting nothing is read, so the caller's loop goes on.
  if (!ConsoleKeyPressed(v.screen)) return false;
  const uint8_t key = ReadKeyCode(v.screen);
  return !v.screen.extendedKey && key == kEsc;
}

}  // namespace tome
