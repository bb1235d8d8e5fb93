// The numbered colour schemes, the prompt colour and the colours the viewer
// draws its text and boxes in.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace tome {

void ApplyColourScheme(ViewerState& v, uint8_t scheme);
void SetPromptAttr(ViewerState& v);
uint8_t BackgroundOf(uint8_t attr);
// Console output goes on in the scheme's text colour.
void UseTextAttr(ViewerState& v);
// fg 15, bg 1 and true on a colour display; fg 7, bg 0 and false otherwise.
bool BoxColours(ViewerState& v, int& fg, int& bg);

}  // namespace tome
