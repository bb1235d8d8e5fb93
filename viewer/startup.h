// Entry, start-up, colour schemes and shutdown of the viewer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/viewer_state.h"

namespace tome {

// StartUp, MainLoop, ShutDown. `args` are the command-line arguments after
// the program name.
void RunViewer(ViewerState& v, const std::vector<std::string>& args);
void StartUp(ViewerState& v, const std::vector<std::string>& args);
void SetUpVideo(ViewerState& v);
void ClassifyVideo(ViewerState& v);
// Applies the book's scheme, then the one argument's; a bad argument writes
// the two lines and ends the program with exit code 0.
void SetUpColours(ViewerState& v, const std::vector<std::string>& args);
void ApplyColourScheme(ViewerState& v, uint8_t scheme);
void SetPromptAttr(ViewerState& v);
uint8_t BackgroundOf(uint8_t attr);
void UseTextAttr(ViewerState& v);
void ClearBottomRow(ViewerState& v);
// fg 15, bg 1 and true on a colour display; fg 7, bg 0 and false otherwise.
bool BoxColours(ViewerState& v, int& fg, int& bg);
void PadMenuEntries(ViewerState& v);
// The help file HELP.DOC, looked up the first time it is asked for: in the
// current directory, along PATH, beside the program and in ../share/tome
// beside it. HelpFound says whether there is one (v.helpFound holds
// kHelpNotLookedUp until then); HelpFilePath gives its full path, kept
// whole however long, or "" for none.
constexpr uint8_t kHelpNotLookedUp = 2;
bool HelpFound(ViewerState& v);
const std::string& HelpFilePath(ViewerState& v);
void ShutDown(ViewerState& v);

}  // namespace tome
