#include "viewer/choice_prompt.h"

#include <string>

#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/main_loop.h"
#include "viewer/prompts.h"

namespace tome {

namespace {

constexpr uint8_t kEnter = 13, kEsc = 27;

}  // namespace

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
  for (;;) {
    const uint8_t key = UpperKey(ReadPromptKey(v, ask));
    if (s.extendedKey) continue;
    if (key == kEnter || key == kEsc ||
        letters.find(static_cast<char>(key)) != std::string_view::npos)
      return key;
  }
}

}  // namespace tome
