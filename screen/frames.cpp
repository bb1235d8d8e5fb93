// Rectangles and frames.
#include <string>

#include "screen/primitives.h"

namespace tome {

namespace {

// Paints rectangles and frames straight into screen memory, without using the console's cursor,
// window or current attribute. Corners are inclusive screen coordinates, and the two colours are
// packed into one attribute byte. DrawBox leaves the inside of the frame untouched, so DrawPanel
// blanks the area first and then frames it, one column in from each side.
struct BoxChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

BoxChars BoxStyle(int style) {
  switch (style) {
    case 0:
      return {0x20, 0x20, 0x20, 0x20, 0x20, 0x20};
    case 1:
      return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
    case 2:
      return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
    case 3:
      return {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA};
    case 4:
      return {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};
    // Any other style supplies the frame character itself through its low byte: 0x2A draws the
    // whole frame in asterisks.
    default: {
      uint8_t c = static_cast<uint8_t>(style & 0xFF);
      return {c, c, c, c, c, c};
    }
  }
}

std::string One(uint8_t c) {
  return std::string(1, static_cast<char>(c));
}

}  // namespace

void SetRectAttr(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg) {
  uint8_t attr = MakeAttr(fg, bg);
  int run = (x2 - x1 + 1) & 0xFF;
  for (int row = y1; row <= y2; ++row) SetAttrRun(s, x1, row, attr, run);
}

void BlankRect(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg) {
  // FillString turns a count of 81 to 255 into 1, so without this clip columns 1 to 90 would blank
  // one cell a row.
  if (x2 > 80) x2 = 80;
  uint8_t attr = MakeAttr(fg, bg);
  std::string blanks = FillString(x2 - x1 + 1, ' ');
  for (int row = y1; row <= y2; ++row) WriteAt(s, x1, row, attr, blanks);
}

void DrawBox(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  BoxChars box = BoxStyle(style);
  uint8_t attr = MakeAttr(fg, bg);
  std::string h = FillString(x2 - x1 - 1, box.horizontal);
  WriteAt(s, x1, y1, attr, One(box.topLeft));
  WriteAt(s, x1 + 1, y1, attr, h);
  WriteAt(s, x2, y1, attr, One(box.topRight));
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    WriteAt(s, x1, row, attr, One(box.vertical));
    WriteAt(s, x2, row, attr, One(box.vertical));
  }
  WriteAt(s, x1, y2, attr, One(box.bottomLeft));
  WriteAt(s, x1 + 1, y2, attr, h);
  WriteAt(s, x2, y2, attr, One(box.bottomRight));
}

void DrawPanel(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  BlankRect(s, x1, y1, x2, y2, fg, bg);
  DrawBox(s, x1 + 1, y1, x2 - 1, y2, fg, bg, style);
}

void FillRect(ScreenLayer& s, int x1, int y1, int x2, int y2, int fg, int bg, uint8_t character) {
  const int width = x2 - x1 + 1;
  // Within 1 to 80 FillString would return exactly `width` characters, so one pass matches the two
  // below; at width 90 those colour 90 cells but write one character a row.
  if (width >= 1 && width <= 80) {  // character and attribute runs alike: one pass a row
    const uint8_t attr = MakeAttr(fg, bg);
    for (int row = y1; row <= y2; ++row) WriteRunAt(s, x1, row, attr, character, width);
    return;
  }
  SetRectAttr(s, x1, y1, x2, y2, fg, bg);
  std::string run = FillString(x2 - x1 + 1, character);
  for (int row = y1; row <= y2; ++row) WriteCharsAt(s, x1, row, run);
}

}  // namespace tome
