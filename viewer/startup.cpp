// Start-up of the viewer.
#include "viewer/startup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/primitives.h"
#include "viewer/colour_argument.h"
#include "viewer/colour_schemes.h"
#include "viewer/help_file.h"
#include "viewer/main_loop.h"
#include "viewer/menu.h"
#include "viewer/renderer.h"
#include "viewer/shutdown.h"
#include "viewer/status_bars.h"
#include "viewer/video.h"

namespace tome {

namespace {

constexpr size_t kMarginMax = 80;

}  // namespace

void RunViewer(ViewerState& v, const std::vector<std::string>& args) {
  StartUp(v, args);
  MainLoop(v);
  ShutDown(v);
}

void StartUp(ViewerState& v, const std::vector<std::string>& args) {
  SetUpVideo(v);

  v.searchGlobal = 1;
  v.bookmarkLine = 0;

  SetUpColours(v, args);  // may end the program
  v.savedTextAttr = v.screen.textAttr;

  // A line table holds at most 16,800 lines; a larger count is read as that.
  v.lineCount = std::min<uint16_t>(v.book.LineCount(), kLinesMax);
  v.reader.lineCount = v.lineCount;
  v.searchLine = 1;
  v.searchText.clear();
  v.exportName.clear();
  v.hShift = 0;

  UseTextAttr(v);
  if (IsColourDisplay(v.screen)) {
    v.hitAttr = MakeAttr(0, 3);
    SetPromptAttr(v);
  } else {
    v.hitAttr = MakeAttr(0, 7);
    v.promptAttr = MakeAttr(15, 0);
  }
  // Marked lines must stand out from the text of the scheme in force now.
  if (BackgroundOf(v.markAttr) == BackgroundOf(v.textAttr)) v.markAttr = MakeAttr(7, 0);

  // Whether there is a help file, and where, is asked when first needed
  // (no first screen shows it): looking along PATH takes a while.
  v.helpFound = kHelpNotLookedUp;
  v.helpPath.clear();

  FillRect(v.screen, 1, 1, 80, v.screenRows, 7, 0, ' ');
  CursorOff(v.screen);

  v.topLine = 1;
  v.menuEntry = 1;
  v.marginString.assign(std::min<size_t>(v.book.LeftMargin(), kMarginMax), ' ');
  PadMenuEntries(v);

  if (v.book.MenuCount() >= 2) {
    OpenMenu(v);
  } else {
    DrawStatusBars(v);
    DrawTextWindow(v);
  }
}

// Every menu entry gets the width of the longest one (trailing blanks
// removed first). Only the descriptor's 56 entry slots are touched, whatever
// the count says.
void PadMenuEntries(ViewerState& v) {
  const int count = std::min<int>(v.book.MenuCount(), kMenuEntriesMax);
  size_t width = 0;
  for (int i = 1; i <= count; ++i) {
    std::string entry = v.book.MenuEntryText(i);
    TrimRight(entry);
    width = std::max(width, entry.size());
    v.book.SetString(offset::MenuEntry(i), kMenuEntryMax, entry);
  }
  v.menuWidth = static_cast<uint8_t>(width);
  for (int i = 1; i <= count; ++i) {
    std::string entry = v.book.MenuEntryText(i);
    entry.resize(width, ' ');
    v.book.SetString(offset::MenuEntry(i), kMenuEntryMax, entry);
  }
}

}  // namespace tome
