// The text console: a window with a cursor and a current text attribute,
// writes at the cursor, line insertion and deletion, clearing, key reads and
// a pause, over screen memory and the platform.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/screen_layer.h"

namespace tome {

// The console as the program finds it: window the whole screen, attribute
// 07h, no key half read.
void ConsoleInit(ScreenLayer& s);
// Text mode 3 (80 x 25 colour): window the whole screen, attribute 07h.
void ConsoleSetTextMode3(ScreenLayer& s);
// The current mode with the 8-by-8 font: 43 or 50 rows where the display has them.
void ConsoleSetFont8x8(ScreenLayer& s);
// The bottom row of the full-screen window, counted from 0 (rows = value + 1).
int ConsoleScreenBottom(ScreenLayer& s);

// Sets the foreground (0..15) of the current attribute: bits 4-6 are kept,
// bit 7 is cleared.
void ConsoleSetForeground(ScreenLayer& s, uint8_t foreground);

// Window in screen coordinates, 1-based and inclusive.
void ConsoleWindow(ScreenLayer& s, int x1, int y1, int x2, int y2);
// Cursor position, 1-based within the window.
void ConsoleGotoXY(ScreenLayer& s, int column, int row);
int ConsoleWhereX(ScreenLayer& s);
int ConsoleWhereY(ScreenLayer& s);

// Writes at the cursor in the current attribute; the cursor moves on, at the
// window's right edge to the next row, scrolling the window at its bottom.
// Character 7 sounds the bell, 13 and 10 move the cursor.
void ConsoleWrite(ScreenLayer& s, std::string_view text);
// ConsoleWrite, then a line end; the text also stays on the terminal's
// normal screen when the program ends.
void ConsoleWriteLine(ScreenLayer& s, std::string_view text);

void ConsoleInsertLine(ScreenLayer& s);  // at the cursor's row, inside the window
void ConsoleDeleteLine(ScreenLayer& s);
void ConsoleClearScreen(ScreenLayer& s);  // the window, cursor to its top left

bool ConsoleKeyPressed(ScreenLayer& s);
// The key's character; for a key without one, 0 and the scan code next time.
uint8_t ConsoleReadKey(ScreenLayer& s);
void ConsoleDelay(ScreenLayer& s, int milliseconds);

}  // namespace tome
