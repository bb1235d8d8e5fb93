// Bottom-row questions answered with one letter.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

// Asks as AskLetter does; Enter, Esc and each of `letters` answer, and the
// key is returned (Enter as 13).
uint8_t AskChoice(ViewerState& v, std::string_view question, uint8_t offered,
                  std::string_view letters, const std::function<void()>& under = {});

}  // namespace tome
