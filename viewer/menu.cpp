// Placeholder until the contents menu lands.
#include "viewer/menu.h"

namespace tome {

MenuLayout ComputeMenuLayout(ViewerState&) { return {}; }
int MenuMoveLeft(const MenuLayout&, int entry, int) { return entry; }
int MenuMoveRight(const MenuLayout&, int entry, int) { return entry; }
void OpenMenu(ViewerState&) {}
void RunMenu(ViewerState&) {}
std::string MenuSidePiece(ViewerState&, int) { return {}; }

}  // namespace tome
