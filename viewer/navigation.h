// The reading keys' actions: moving the text window over the book, the
// horizontal shift, the bookmark, colour cycling and the quit question.
#pragma once

#include "viewer/viewer_state.h"

namespace tome {

// Every move of the window goes through here, before anything is drawn: the
// window's first row shows `line` and the marked block follows.
void MoveWindow(ViewerState& v, int line);
// One line down: the window scrolls and only the new bottom row is drawn.
void ScrollDownOneLine(ViewerState& v);

void LineUp(ViewerState& v);
void LineDown(ViewerState& v);
void PageUp(ViewerState& v);
void PageDown(ViewerState& v);
void StartOfBook(ViewerState& v);
void EndOfBook(ViewerState& v);

void ShiftLeft1(ViewerState& v);
void ShiftRight1(ViewerState& v);
void ShiftLeft8(ViewerState& v);
void ShiftRight8(ViewerState& v);

// "+": the start of the next section.
void NextSection(ViewerState& v);
// "-": the start of this section, or of the previous one when already there.
void SectionBack(ViewerState& v);

void SetBookmark(ViewerState& v);
void ReturnToBookmark(ViewerState& v);

void NextColourScheme(ViewerState& v);
// Asks "Quit?" on the bottom row; Y or Enter ends the program.
void QuitConfirmation(ViewerState& v);

}  // namespace tome
