// Placeholder until the help viewer lands.
#include "viewer/help_viewer.h"

namespace tome {

void ShowHelp(ViewerState&) {}

}  // namespace tome
