// Bottom-row messages and questions.
#pragma once

#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

void ShowMessage(ViewerState& v, std::string_view text);
void NoMarkMessage(ViewerState& v);
std::string AskText(ViewerState& v, std::string_view prompt, const std::string& initial);
void AskYesNo(ViewerState& v, std::string_view question, bool& answer);

}  // namespace tome
