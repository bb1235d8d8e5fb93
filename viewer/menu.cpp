// The contents menu: a framed box or a picture with the entries written over
// it, one highlighted entry moved with the arrow keys, Enter to read the
// entry's section, C to go back to the text, Q or Esc to quit.
#include "viewer/menu.h"

#include <algorithm>

#include "platform/control_codes.h"
#include "screen/keyboard.h"
#include "screen/primitives.h"
#include "viewer/marking.h"
#include "viewer/menu_layout.h"
#include "viewer/navigation.h"
#include "viewer/renderer.h"
#include "viewer/sections.h"
#include "viewer/shutdown.h"
#include "viewer/status_bars.h"
#include "viewer/video.h"

namespace tome {

namespace {

constexpr int kDecorationMax = 50;
constexpr uint8_t kUpperHalf = 0xDF, kLowerHalf = 0xDC, kLightShade = 0xB0, kMediumShade = 0xB1,
                  kDarkShade = 0xB2, kFullBlock = 0xDB;
constexpr int kBarMiddle = 41;  // the bar between the two side pieces
constexpr char kMenuPrompt[] =
    " Select with arrow keys, Enter to accept, <C>ancel, Escape or \"Q\" to quit ";

// Menu attribute and selection attribute of the colour sets 1..10; set 1 is
// the book's own (menuColour and menuHighlight).
struct ColourSet {
  uint8_t menu, selection;
};
constexpr ColourSet kColourSets[] = {
    {0x00, 0x00},  // 1: from the descriptor
    {0x07, 0x30}, {0x07, 0x40}, {0x4F, 0x30}, {0x2F, 0x02}, {0x02, 0x70},
    {0x02, 0x20}, {0x6F, 0xE0}, {0x9F, 0x0F}, {0x9F, 0xF0},
};

uint8_t MenuAttr(const MenuColours& c) {
  return MakeAttr(c.fg, c.bg);
}

void WriteEntry(ViewerState& v, const MenuLayout& m, int entry, uint8_t attr) {
  if (entry < 1 || entry > MenuEntryCount(v)) return;
  int column, row;
  MenuEntryPosition(m, entry, column, row);
  WriteAt(v.screen, column, row, attr, v.book.MenuEntryText(entry));
}

// The menu-picture lines, stored after the book's text lines, on rows 1..k.
void DrawPictureMenu(ViewerState& v) {
  const uint8_t savedShift = v.hShift;
  v.hShift = 0;
  v.pictureMenuDrawing = 1;
  const int pictureLines = v.book.Byte(offset::kPictureLines);
  for (int row = 1; row <= pictureLines && row <= v.screenRows; ++row) {
    DrawLine(v, static_cast<uint16_t>(v.lineCount + row), row);
  }
  v.pictureMenuDrawing = 0;
  v.hShift = savedShift;
}

// A bar across the screen: the two shaded ends and 41 copies of `middle`.
void WriteBar(ViewerState& v, int row, uint8_t attr, uint8_t middle) {
  WriteAt(v.screen, 1, row, attr,
          MenuSidePiece(v, 1) + CharString(middle, kBarMiddle) + MenuSidePiece(v, 2));
}

// The frame and the headings. The headings' lower bar is left out where the
// entries had to take its row (56 entries under 3 headings on 24 rows).
void DrawBoxMenu(ViewerState& v, const MenuLayout& m, const MenuColours& c) {
  const uint8_t attr = MenuAttr(c);
  DrawBox(v.screen, 1, 1, kScreenColumns, v.screenRows, c.fg, c.bg, 1);
  const int h = HeadingCount(v);
  if (h == 0) return;
  WriteBar(v, 1, attr, kUpperHalf);
  for (int k = 1; k <= h; ++k) {
    WriteBar(v, k + 1, attr, ' ');
    WriteCentred(v.screen, 1, kScreenColumns, k + 1, 14, c.bg,
                 v.book.String(offset::Heading(k), kHeadingMax));
  }
  if (m.top + 1 > h + 2) WriteBar(v, h + 2, attr, kLowerHalf);
}

// Everything of the menu but the blank background: the picture or the box,
// the entries, the highlight and, for a box menu, the prompt line.
void DrawMenu(ViewerState& v, const MenuLayout& m, const MenuColours& c) {
  const bool picture = v.book.Byte(offset::kPictureMenu) != 0;
  if (picture) {
    DrawPictureMenu(v);
  } else {
    DrawBoxMenu(v, m, c);
  }
  for (int i = 1; i <= MenuEntryCount(v); ++i) WriteEntry(v, m, i, MenuAttr(c));
  WriteEntry(v, m, v.menuEntry, c.selection);
  v.screen.textAttr = MenuAttr(c);
  if (!picture) {
    WriteCentredRow(v.screen, 1, kScreenColumns, v.screenRows, v.screen.textAttr, kMenuPrompt);
  }
}

void PaintMenu(ViewerState& v, const MenuLayout& m, const MenuColours& c) {
  FillRect(v.screen, 1, 1, kScreenColumns, v.screenRows, c.fg, c.bg, ' ');
  DrawMenu(v, m, c);
}

// The terminal changed size: take the new row count and paint the menu anew,
// its entries where the new size puts them.
void ResizeMenu(ViewerState& v, MenuLayout& m, const MenuColours& c) {
  SetUpVideo(v);
  m = ComputeMenuLayout(v);
  PaintMenu(v, m, c);
}

int MovedEntry(const MenuLayout& m, int entry, uint8_t key, int n) {
  switch (key) {
    case scan::kUp:
      return entry > 1 ? entry - 1 : n;
    case scan::kDown:
      return entry < n ? entry + 1 : 1;
    case scan::kHome:
      return 1;
    case scan::kEnd:
      return n;
    case scan::kLeft:
      return MenuMoveLeft(m, entry, n);
    case scan::kRight:
      return MenuMoveRight(m, entry, n);
    default:
      return entry;
  }
}

// Moves the highlight until an ordinary Enter, Esc, C or Q, which it returns.
uint8_t ChooseEntry(ViewerState& v, MenuLayout& m, const MenuColours& c) {
  ScreenLayer& s = v.screen;
  const int n = MenuEntryCount(v);
  for (;;) {
    const uint8_t k = UpperKey(ReadKeyCode(s));
    if (IsResizeKey(v.screen, k)) {
      ResizeMenu(v, m, c);
      continue;
    }
    WriteEntry(v, m, v.menuEntry, MenuAttr(c));
    if (s.extendedKey && n >= 1) {
      v.menuEntry = static_cast<uint8_t>(MovedEntry(m, v.menuEntry, k, n));
    }
    WriteEntry(v, m, v.menuEntry, c.selection);
    if (s.extendedKey) continue;
    if (k == kEnter || k == kEsc || k == 'C' || k == 'Q') return k;
  }
}

struct QuitBox {
  int x1 = 21, y1, x2 = 61, y2;
};

QuitBox QuitBoxFor(const ViewerState& v) {
  const int m = v.screenRows / 2 - (HeadingCount(v) < kHeadingsMax ? 1 : 0);
  return QuitBox{21, m - 1, 61, m + 5};
}

void DrawQuitBox(ViewerState& v, const MenuColours& c) {
  const QuitBox b = QuitBoxFor(v);
  FillRect(v.screen, b.x1, b.y1, b.x2, b.y2, c.fg, c.bg, ' ');
  DrawBox(v.screen, b.x1, b.y1, b.x2, b.y2, c.fg, c.bg, 2);
  WriteAt(v.screen, 35, b.y1 + 3, MenuAttr(c), "Quit ? (Y/N)");
}

// "Quit ? (Y/N)" in a box: Y or Q ends the program; N or Esc blanks the box
// and returns.
void AskToQuit(ViewerState& v, MenuLayout& m, const MenuColours& c) {
  ScreenLayer& s = v.screen;
  DrawQuitBox(v, c);
  for (;;) {
    const uint8_t k = UpperKey(ReadKeyCode(s));
    if (IsResizeKey(v.screen, k)) {
      ResizeMenu(v, m, c);
      DrawQuitBox(v, c);
      continue;
    }
    if (s.extendedKey) continue;
    if (k == 'Y' || k == 'Q') {
      ShutDown(v);
      s.platform.EndProgram(0);
    }
    if (k == kEsc || k == 'N') break;
  }
  const QuitBox b = QuitBoxFor(v);
  FillRect(s, b.x1, b.y1, b.x2, b.y2, c.fg, c.bg, ' ');
}

}  // namespace

MenuColours MenuColoursFor(ViewerState& v) {
  MenuColours c;
  if (!IsColourDisplay(v.screen)) {
    c.fg = 15;
    c.bg = 0;
    c.selection = 0x70;
    return c;
  }
  if (v.book.Byte(offset::kDecorationLevel) > kDecorationMax) {
    v.book.SetByte(offset::kDecorationLevel, 1);
  }
  int set = v.book.Byte(offset::kDecorationLevel) % 10;
  if (set == 0) set = 10;
  uint8_t menu = kColourSets[set - 1].menu;
  c.selection = kColourSets[set - 1].selection;
  if (set == 1) {
    menu = v.book.Byte(offset::kMenuColour);
    c.selection = v.book.Byte(offset::kMenuHighlight);
  }
  c.fg = menu % 16;
  c.bg = menu / 16;
  return c;
}

// The shaded end pieces of a heading bar: side 1 (left) 20 characters, side
// 2 (right) 19. Up to level 10 they darken towards the middle of the screen;
// above it each is one shade, darker with every ten levels.
std::string MenuSidePiece(ViewerState& v, int side) {
  const int level = v.book.Byte(offset::kDecorationLevel);
  const int length = side == 1 ? 20 : 19;
  if (level <= 10) {
    if (side == 1) {
      return CharString(kLightShade, 11) + CharString(kMediumShade, 5) + CharString(kDarkShade, 3) +
             CharString(kFullBlock, 1);
    }
    return CharString(kFullBlock, 1) + CharString(kDarkShade, 3) + CharString(kMediumShade, 5) +
           CharString(kLightShade, 10);
  }
  uint8_t shade = kLightShade;
  if (level > 40) {
    shade = kFullBlock;
  } else if (level > 30) {
    shade = kDarkShade;
  } else if (level > 20) {
    shade = kMediumShade;
  }
  return CharString(shade, length);
}

uint8_t RunMenu(ViewerState& v) {
  const MenuColours c = MenuColoursFor(v);
  const int n = MenuEntryCount(v);
  if (v.menuEntry < 1 || v.menuEntry > n) v.menuEntry = 1;
  uint8_t k = 0;
  for (;;) {
    MenuLayout m = ComputeMenuLayout(v);
    DrawMenu(v, m, c);
    k = ChooseEntry(v, m, c);
    if (k == 'Q') {
      ShutDown(v);
      v.screen.platform.EndProgram(0);
    }
    if (k == kEsc) {
      AskToQuit(v, m, c);  // returns only when the reader stays
      continue;
    }
    break;
  }
  CursorOff(v.screen);
  return k;
}

uint8_t OpenMenu(ViewerState& v) {
  BlinkOff(v.screen, v.videoClass);
  const MenuColours c = MenuColoursFor(v);
  FillRect(v.screen, 1, 1, kScreenColumns, v.screenRows, c.fg, c.bg, ' ');
  const uint8_t key = RunMenu(v);
  // A book without entries has no section to go to.
  if (key != 'C' && MenuEntryCount(v) >= 1) {
    MoveWindow(v, SectionFirst(v, v.menuEntry));
  }
  DrawStatusBars(v);
  UpdateMark(v);
  DrawTextWindow(v);
  return key;
}

}  // namespace tome
