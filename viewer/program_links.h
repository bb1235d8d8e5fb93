// Program links: the X key, the selection bar over the link lines of the
// text window, and running a link's program with the screen restored after.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

enum class LinkDirection { Up, Down };

// The X command: runs the one link line of the text window, or lets the
// reader choose among several; then redraws the bars and the window.
void SelectLink(ViewerState& v);
// True for a line that is no picture line and whose text begins with "[X".
bool IsLinkLine(ViewerState& v, uint16_t line);
// One step through the lines of the text window, wrapping at both ends.
void StepLinkLine(ViewerState& v, uint16_t& selected, LinkDirection direction);
// Moves the bar from `selected` to the next link line in `direction`.
void MoveLinkBar(ViewerState& v, uint16_t& selected, LinkDirection direction);
// A link line split: the program name in capitals and as the line writes
// it, whether the line has program text at all (a blank name is looked for
// like any other, and not found), whether it runs without the return pause
// and without the swap file, and its parameters (at most 80 characters).
struct ParsedLink {
  bool present = false;
  std::string program;
  std::string written;
  bool noPause = false;
  bool noSwap = false;
  std::string params;
};
ParsedLink ParseLink(std::string_view text);
// Parses, runs and restores the viewer's screen, rows and bars.
void RunLink(ViewerState& v, std::string_view text);

}  // namespace tome
