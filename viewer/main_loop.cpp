// The key loop: one key at a time, upper-cased, looked up in the table of
// extended keys or of ordinary keys, then the position field refreshed.
#include "viewer/main_loop.h"

#include "platform/control_codes.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "viewer/help_viewer.h"
#include "viewer/info_box.h"
#include "viewer/marking.h"
#include "viewer/menu.h"
#include "viewer/navigation.h"
#include "viewer/program_links.h"
#include "viewer/resize.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

using Action = void (*)(ViewerState&);

struct KeyRow {
  uint8_t code;
  Action action;
};

constexpr uint8_t kCtrlS = 0x13, kCtrlL = 0x0C, kCtrlF = 0x06, kCtrlB = 0x02;

bool MenuInUse(const ViewerState& v) {
  return v.book.MenuCount() >= 2;
}

void Menu(ViewerState& v) {
  if (MenuInUse(v)) OpenMenu(v);
}

void MenuOrQuit(ViewerState& v) {
  if (MenuInUse(v)) {
    OpenMenu(v);
  } else {
    QuitConfirmation(v);
  }
}

// Runs an output command if the entry bound it.
void Run(ViewerState& v, void (*command)(ViewerState&)) {
  if (command) command(v);
}

void Find(ViewerState& v) {
  Run(v, v.output.findText);
}

void RepeatFind(ViewerState& v) {
  Run(v, v.output.repeatFindText);
}

// T: only where the book allows export (rights 2 and 3).
void ExportIfAllowed(ViewerState& v) {
  const uint8_t rights = v.book.Byte(offset::kOutputRights);
  if (rights == 2 || rights == 3) Run(v, v.output.exportRange);
}

// P prints where the book allows printing (output rights 1, 2 or 3).
void Print(ViewerState& v) {
  const uint8_t rights = v.book.Byte(offset::kOutputRights);
  if (rights >= 1 && rights <= 3) Run(v, v.output.printRange);
}

// Keys without a character, by scan code after upper-casing: Ctrl+Left
// (73h), Ctrl+Right (74h) and Ctrl+PgDn (76h) reach their rows that way, as
// do Alt+F1 (as Up), Alt+F2 (PgUp), Alt+F8 (End), Alt+F9 (Down), Alt+F10
// (PgDn), Ctrl+F10 (Home) and Ctrl+F7 (F10).
constexpr KeyRow kExtendedKeys[] = {
    {scan::kUp, LineUp},
    {scan::kDown, LineDown},
    {scan::kPgUp, PageUp},
    {scan::kPgDn, PageDown},
    {scan::kHome, StartOfBook},
    {scan::kCtrlPgUp, StartOfBook},
    {scan::kEnd, EndOfBook},
    {scan::kShiftF3, EndOfBook},  // also Ctrl+PgDn
    {scan::kLeft, ShiftLeft1},
    {scan::kRight, ShiftRight1},
    {scan::kDel, ShiftLeft8},  // also Ctrl+Left
    {scan::kShiftTab, ShiftLeft8},
    {scan::kShiftF1, ShiftRight8},  // also Ctrl+Right
    {scan::kAltC, NextColourScheme},
    {scan::kF1, ShowHelp},
};

// Keys with a character (letters upper-cased). F10 arrives here as M and
// Enter as R; Q ends the loop itself. The last rows give the keys that no
// other row takes the meaning readers of less expect: / finds, N finds
// again, J and K move a line, < and > go to the start and the end, Ctrl+F
// and Ctrl+B move a page.
constexpr KeyRow kOrdinaryKeys[] = {
    {'M', Menu},        {kEsc, MenuOrQuit}, {' ', LineDown},    {'\t', ShiftRight8},
    {'+', NextSection}, {'-', SectionBack}, {'S', SetBookmark}, {kCtrlS, ReturnToBookmark},
    {'I', ShowInfoBox}, {'H', ShowHelp},
    {'B', ToggleMarking},
    {'F', Find},
    {'R', RepeatFind},
    {kCtrlL, RepeatFind},
    {'T', ExportIfAllowed},
    {'P', Print},
    {'X', SelectLink},
    {'/', Find},
    {'N', RepeatFind},
    {'J', LineDown},
    {'K', LineUp},
    {'<', StartOfBook},
    {'>', EndOfBook},
    {kCtrlF, PageDown},
    {kCtrlB, PageUp},
};

template <size_t N>
void Dispatch(ViewerState& v, const KeyRow (&table)[N]) {
  for (const KeyRow& row : table) {
    if (row.code == v.key) {
      row.action(v);
      return;
    }
  }
}

}  // namespace

void MainLoop(ViewerState& v) {
  ScreenLayer& s = v.screen;
  for (;;) {
    v.key = UpperKey(ReadKeyCode(s));
    if (s.extendedKey && v.key == scan::kF10) {
      s.extendedKey = false;
      v.key = 'M';
    }
    if (!s.extendedKey && v.key == kEnter) v.key = 'R';

    // Actions may read keys of their own; what counts is this key's flag.
    const bool extended = s.extendedKey;
    if (extended) {
      Dispatch(v, kExtendedKeys);
    } else {
      Dispatch(v, kOrdinaryKeys);
    }
    // A terminal resize (its own key report, or one that another key loop
    // took in passing) changed the rows: pick the new count up here.
    if (ConsoleScreenBottom(s) + 1 != v.screenRows) Resize(v);
    DrawPosition(v);
    if (!extended && v.key == 'Q') return;
  }
}

}  // namespace tome
