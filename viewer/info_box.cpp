// Placeholder until the information box lands.
#include "viewer/info_box.h"

namespace tome {

void ShowInfoBox(ViewerState&) {}

}  // namespace tome
