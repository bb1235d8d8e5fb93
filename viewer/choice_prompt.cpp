#include "viewer/choice_prompt.h"

#include <string>

#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/prompts.h"

namespace tome {

uint8_t AskChoice(ViewerState& v, std::string_view question, uint8_t offered,
                  std::string_view letters, const std::function<void()>& under) {
  ScreenLayer& s = v.screen;
  auto ask = [&] {
    if (under) under();
    s.textAttr = v.promptAttr;
    MoveCursor(s, 1, v.screenRows);
    WriteHere(s, question);
    WriteHere(s, std::string(1, static_cast<char>(offered)) + " ");
    MoveCursor(s, CursorColumn(s) - 2, v.screenRows);
    CursorOn(s);
  };
  ask();
  const uint8_t key = ReadAnswer(v, "\r\x1B" + std::string(letters), ask);
  CursorOff(s);
  return key;
}

}  // namespace tome
