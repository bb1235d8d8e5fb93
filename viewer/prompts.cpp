// Placeholder until the prompts land.
#include "viewer/prompts.h"

namespace tome {

void ShowMessage(ViewerState&, std::string_view) {}
void NoMarkMessage(ViewerState& v) { v.promptResult = 27; }
std::string AskText(ViewerState& v, std::string_view, const std::string& initial) {
  v.promptResult = 27;
  return initial;
}
void AskYesNo(ViewerState&, std::string_view, bool&) {}

}  // namespace tome
