// Screen primitives: direct writes into screen memory, attributes,
// rectangles, frames, centring, display detection, blinking, cursor shape.
//
// Placement rule: positions are linear. The i-th character of a text goes to
// cell index (row - 1) * 80 + (column - 1) + (i - 1); text past column 80
// goes on at column 1 of the next row, and nothing outside the screen (index
// below 0 or beyond the last row) is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/screen_layer.h"

namespace tome {

// Display kinds of DetectDisplay.
enum DisplayKind : uint8_t {
  kDisplayNone = 0,
  kDisplayMda = 1,
  kDisplayCga = 2,
  kDisplayMcgaMono = 3,
  kDisplayMcgaColour = 4,
  kDisplayEgaMono = 5,
  kDisplayEgaColour = 6,
  kDisplayVgaMono = 7,
  kDisplayVgaColour = 8,
};

// Video classes of BlinkOff and BlinkOn.
constexpr uint8_t kClassMono = 1, kClassCga = 2, kClassEgaVga = 3;

void WriteAt(ScreenLayer& s, int column, int row, uint8_t attr, std::string_view text);
// `count` copies of one character from (column, row) on, in `attr`.
void WriteRunAt(ScreenLayer& s, int column, int row, uint8_t attr, uint8_t character, int count);
void WriteCharsAt(ScreenLayer& s, int column, int row, std::string_view text);
void SetAttrRun(ScreenLayer& s, int column, int row, uint8_t attr, int count);
uint8_t MakeAttr(int foreground, int background);
void SetRectAttr(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg);
void BlankRect(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg);
void DrawBox(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, int style);
void DrawPanel(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, int style);
void WriteColoured(ScreenLayer& s, int column, int row, int fg, int bg, std::string_view text);
void WriteCentred(ScreenLayer& s, int x1, int x2, int row, int fg, int bg, std::string_view text);
void WriteCentredRow(ScreenLayer& s, int x1, int x2, int row, uint8_t attr, std::string_view text);
void FillRect(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, uint8_t character);
std::string FillString(int count, uint8_t character);  // at most 80; 81..255 give one
std::string CharString(uint8_t character, int count);  // exactly count (0..255)

DisplayKind DetectDisplay(ScreenLayer& s);
bool IsColourDisplay(ScreenLayer& s);
bool HasEgaVga(ScreenLayer& s);
uint8_t VideoMode(ScreenLayer& s);
void BlinkOff(ScreenLayer& s, uint8_t videoClass);
void BlinkOn(ScreenLayer& s, uint8_t videoClass);
void SetCursorShape(ScreenLayer& s, uint8_t start, uint8_t end);
void CursorOn(ScreenLayer& s);
void CursorOff(ScreenLayer& s);

}  // namespace tome
