#include "viewer/navigation.h"

#include <algorithm>

#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/colour_schemes.h"
#include "viewer/marking.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/sections.h"
#include "viewer/shutdown.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr int kShiftLimit = 185;  // no shift right from above this: hShift stays <= 193
constexpr uint8_t kLastScheme = 18;

int WindowLines(const ViewerState& v) {
  return v.screenRows - 2;
}
int PageStep(const ViewerState& v) {
  return v.screenRows - 3;
}  // pages share one line

void MoveAndRedraw(ViewerState& v, int line) {
  MoveWindow(v, line);
  DrawTextWindow(v);
}

}  // namespace

void MoveWindow(ViewerState& v, int line) {
  v.topLine = static_cast<uint16_t>(line);
  UpdateMark(v);
}

void ScrollDownOneLine(ViewerState& v) {
  if (v.linesAbove() + v.screenRows - 2 >= v.lineCount) return;
  MoveWindow(v, v.topLine + 1);
  ScrollTextWindow(v, ScrollDirection::Up);
  DrawLine(v, static_cast<uint16_t>(v.linesAbove() + v.screenRows - 2), v.screenRows - 1);
}

void LineUp(ViewerState& v) {
  if (v.topLine <= 1) return;
  ScrollTextWindow(v, ScrollDirection::Down);
  MoveWindow(v, v.topLine - 1);
  if (v.markFollows) {
    DrawTextWindow(v);
  } else {
    DrawLine(v, v.topLine, 2);
  }
}

// While a following block's end lies above its anchor, the step takes the
// block's first line out of it; that line is still on screen, so the window
// is drawn again (as Line up does) instead of keeping its scrolled colours.
void LineDown(ViewerState& v) {
  const uint16_t top = v.topLine;
  ScrollDownOneLine(v);
  if (v.topLine != top && v.marking && v.markFollows) DrawTextWindow(v);
}

void PageDown(ViewerState& v) {
  if (v.topLine + PageStep(v) < v.lineCount) MoveAndRedraw(v, v.topLine + PageStep(v));
}

void PageUp(ViewerState& v) {
  if (v.topLine <= 1) return;
  MoveAndRedraw(v, v.topLine < WindowLines(v) ? 1 : v.topLine - PageStep(v));
}

void StartOfBook(ViewerState& v) {
  MoveAndRedraw(v, 1);
}

// The last line ends up on the window's bottom row.
void EndOfBook(ViewerState& v) {
  if (v.lineCount > WindowLines(v)) MoveAndRedraw(v, v.lineCount - PageStep(v));
}

void ShiftLeft1(ViewerState& v) {
  if (v.hShift == 0) return;
  --v.hShift;
  DrawTextWindow(v);
}

void ShiftRight1(ViewerState& v) {
  if (v.hShift > kShiftLimit) return;
  ++v.hShift;
  DrawTextWindow(v);
}

void ShiftLeft8(ViewerState& v) {
  v.hShift = v.hShift <= 7 ? 0 : v.hShift - 8;
  DrawTextWindow(v);
}

void ShiftRight8(ViewerState& v) {
  if (v.hShift > kShiftLimit) return;
  v.hShift += 8;
  DrawTextWindow(v);
}

// Before the first section SectionStart leaves sectionIndex at 0, so "+"
// goes to the first section's first line.
void NextSection(ViewerState& v) {
  const int n = SectionCount(v);
  if (n < 1) return;
  SectionStart(v);
  if (v.sectionIndex < n) MoveAndRedraw(v, SectionFirst(v, v.sectionIndex + 1));
}

// Before the first section (sectionIndex 0) "-" goes to line 1, as it does
// in a book of one section or none.
void SectionBack(ViewerState& v) {
  int target = 1;
  if (SectionCount(v) > 1) {
    SectionStart(v);
    target = v.topLine;
    if (v.sectionIndex == 0) {
      target = 1;
    } else if (SectionFirst(v, v.sectionIndex) != v.topLine) {
      target = SectionFirst(v, v.sectionIndex);
    } else if (v.sectionIndex > 1) {
      target = SectionFirst(v, v.sectionIndex - 1);
    }
  }
  MoveAndRedraw(v, target);
}

void SetBookmark(ViewerState& v) {
  v.bookmarkLine = v.topLine;
  v.bookmarkShift = v.hShift;
}

void ReturnToBookmark(ViewerState& v) {
  if (v.bookmarkLine == 0) return;
  v.hShift = static_cast<uint8_t>(v.bookmarkShift);
  MoveAndRedraw(v, v.bookmarkLine);
}

// Cycles on from the book's scheme number, which the command-line scheme
// leaves alone.
void NextColourScheme(ViewerState& v) {
  if (!IsColourDisplay(v.screen)) return;
  uint8_t scheme = v.book.Byte(offset::kSchemeNumber);
  scheme = scheme >= kLastScheme ? 0 : scheme + 1;
  v.book.SetByte(offset::kSchemeNumber, scheme);
  ApplyColourScheme(v, scheme);
  SetPromptAttr(v);
  DrawStatusBars(v);
  DrawTextWindow(v);
}

// The question stands on the bottom row; after a resize the screen is
// painted anew and the question with it.
void QuitConfirmation(ViewerState& v) {
  ScreenLayer& s = v.screen;
  auto draw = [&] {
    MoveCursor(s, 1, v.screenRows);
    s.textAttr = MakeAttr(7, 0);
    WriteHere(s, "  Quit? (Y/N) Y  ");
    MoveCursor(s, CursorColumn(s) - 3, v.screenRows);  // onto the Y
    CursorOn(s);
  };
  draw();
  const uint8_t k = ReadAnswer(v, "\rY\x1BN", draw);
  if (k == '\r' || k == 'Y') {
    ShutDown(v);
    s.platform.EndProgram(0);
  }
  CursorOff(s);
  DrawStatusBars(v);
}

}  // namespace tome
