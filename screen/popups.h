// Pop-up windows with the screen under them saved, and the cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_layer.h"

namespace tome {

void SaveRect(ScreenLayer& s, int x1, int y1, int x2, int y2, uint8_t* buffer);
void RestoreRect(ScreenLayer& s, int x1, int y1, int x2, int y2, const uint8_t* buffer);
void ReadCell(ScreenLayer& s, int column, int row, uint8_t& character, uint8_t& attr);
uint8_t CharAt(ScreenLayer& s, int column, int row);

void MoveCursor(ScreenLayer& s, int column, int row);
int CursorColumn(ScreenLayer& s);
int CursorRow(ScreenLayer& s);
// Writes at the cursor in the console's current attribute; the cursor ends
// just after the text.
void WriteHere(ScreenLayer& s, std::string_view text);

void GetCursor(ScreenLayer& s, uint8_t& column, uint8_t& row, uint8_t& start, uint8_t& end);
void SetCursorPos(ScreenLayer& s, int column, int row);

// Saves what the pop-up covers, draws the panel and, for styles 5..9 with
// x1 > 1, a shadow. Returns false (and draws nothing, the stack unchanged)
// when all ten slots are taken or memory for the pop-up cannot be had. The
// cursor is neither moved nor hidden.
bool OpenPopup(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, int style);
// Restores the screen and the cursor under the top pop-up and drops it; does
// nothing when none is open.
void ClosePopup(ScreenLayer& s);

}  // namespace tome
