// Bottom-row questions answered with one letter.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

// Writes the question and the offered letter at column 1 of the bottom row
// in promptAttr, with the cursor shown on the letter, and reads keys
// (upper-cased, extended keys ignored) until Enter, Esc or one of `letters`
// arrives; returns that key (Enter as 13) with the cursor hidden again.
// `under` paints the row before the question is written; after a resize
// the screen is painted anew and `under` and the question with it.
uint8_t AskChoice(ViewerState& v, std::string_view question, uint8_t offered,
                  std::string_view letters, const std::function<void()>& under = {});

}  // namespace tome
