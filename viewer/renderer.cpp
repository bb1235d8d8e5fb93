// The text window: each stored line decoded and written straight onto its
// row, columns 1..80, every time it is drawn.
#include "viewer/renderer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/primitives.h"
#include "viewer/colour_schemes.h"

namespace tome {

namespace {

constexpr int kLastColumn = 80;

// One DrawLine call: where it writes and in which colours.
struct LineDraw {
  ViewerState& v;
  int row;
  bool marked;     // the line lies in the marked block
  uint8_t attr;    // the text's colour so far: base, or the last emphasis
  int column = 1;  // where the next element goes; may run past 80

  // Writes text at a column of this row, cut at column 80.
  void Write(int at, uint8_t attr, std::string_view text) {
    if (at > kLastColumn || text.empty()) return;
    WriteAt(v.screen, at, row, attr, text.substr(0, kLastColumn - at + 1));
  }
  // n copies of a character at a column, cut at column 80.
  void Run(int at, uint8_t attr, uint8_t character, int n) {
    if (at > kLastColumn || n <= 0) return;
    WriteRunAt(v.screen, at, row, attr, character, std::min(n, kLastColumn - at + 1));
  }
  uint8_t PictureAttr() const { return marked ? v.markAttr : v.reader.cellAttr; }
};

// Steps over the screen-only marker or a link prefix ("[X" through the
// first "]"); a prefix without "]" hides the rest of the line.
void SkipTextPrefix(const LineReader& r, uint32_t& pos) {
  if (r.At(pos) == '-' && r.At(pos + 1) == 'C' && r.At(pos + 2) == '-') {
    pos += 3;
  } else if (r.At(pos) == '[' && r.At(pos + 1) == 'X') {
    pos += 2;
    while (r.At(pos) != kCR && r.At(pos) != ']') ++pos;
    if (r.At(pos) == ']') ++pos;
  }
}

// Walks the elements hidden by hShift, adding their widths, and stops before
// the first element once the width has passed the shift, or at the line end.
// A picture cell is read on the way, so the reader holds the last cell read.
void SkipToShift(ViewerState& v, uint32_t& pos, int& width) {
  LineReader& r = v.reader;
  const ByteTable& table = LineTable(r);
  while (r.At(pos) != kCR && width <= v.hShift) {
    if (r.isPicture) {
      ReadPictureCell(r, pos);
      width += r.cellCount;
    } else {
      width += table[r.At(pos)].width;
      ++pos;
    }
  }
}

void DrawPictureCells(LineDraw& d, uint32_t pos) {
  LineReader& r = d.v.reader;
  while (r.At(pos) != kCR) {
    ReadPictureCell(r, pos);
    if (d.column <= kLastColumn) {
      const int n = std::min<int>(r.cellCount, kLastColumn + 1 - d.column);
      d.Run(d.column, d.PictureAttr(), r.cellChar, n);
      d.column += n;
    }
  }
}

// Draws the text bytes from pos on. Returns true when some element that takes
// a column (a character, a tab, a phrase or part of one) lies past column 80,
// so that the row hides part of the line. The walk ends at the first plain
// character past column 80: nothing after it can be drawn.
bool DrawTextBytes(LineDraw& d, uint32_t pos) {
  ViewerState& v = d.v;
  const LineReader& r = v.reader;
  const ByteTable& table = LineTable(r);
  const uint8_t emphasisAttr[4] = {v.textAttr, v.emph1Attr, v.emph2Attr, v.emph3Attr};
  // The characters of one colour gather in `text` from column `start` on and
  // are written when the colour changes or the walk ends. There is room for a
  // whole expansion past column 80: it is copied whole and counted in part.
  char text[kLastColumn + sizeof(ByteEntry::text)];
  int column = d.column, start = column, length = 0;
  uint8_t attr = d.attr;
  auto write = [&] {
    d.Write(start, attr, std::string_view(text, static_cast<size_t>(length)));
    d.column = column;
    length = 0;
  };
  bool hidden = false;
  for (uint8_t c = r.At(pos); c != kCR; c = r.At(++pos)) {
    const ByteEntry& e = table[c];
    switch (e.kind) {
      case ByteKind::Char:
        if (column > kLastColumn) {
          write();
          return true;
        }
        text[length++] = e.shown;
        ++column;
        break;
      case ByteKind::Expansion: {
        const int visible = std::min<int>(e.width, kLastColumn + 1 - column);
        if (visible > 0) {
          std::memcpy(text + length, e.text, sizeof e.text);
          length += visible;
        }
        column += e.width;
        hidden = hidden || column > kLastColumn + 1;
        break;
      }
      case ByteKind::Style:
        if (!d.marked && emphasisAttr[e.emphasis] != attr) {
          write();
          attr = d.attr = emphasisAttr[e.emphasis];
          start = column;
        }
        break;
      case ByteKind::Hidden:  // shows nothing and takes no column
      case ByteKind::End:
        break;
    }
  }
  write();
  return hidden;
}

}  // namespace

void DrawLine(ViewerState& v, uint16_t line, int row) {
  LineReader& r = v.reader;
  const bool marked = v.marking && v.markFirst <= line && line <= v.markLast;
  const uint8_t baseAttr = marked ? v.markAttr : v.textAttr;
  LineDraw d{v, row, marked, baseAttr};
  r.cellAttr = baseAttr;
  r.cellChar = ' ';

  if (line > v.lineCount && !v.pictureMenuDrawing) {
    d.Run(1, baseAttr, ' ', kLastColumn);
    return;
  }

  uint32_t pos = OpenLine(r, line);
  const bool picture = r.isPicture;
  int width = 0;
  if (!picture) {
    SkipTextPrefix(r, pos);
    width = v.book.LeftMargin();
  }

  bool continues = false;
  bool empty = false;
  if (v.hShift == 0) {
    if (!picture) {
      d.Write(1, baseAttr, v.marginString);
      d.column = width + 1;
    }
  } else {
    SkipToShift(v, pos, width);
    if (r.At(pos) == kCR && width <= v.hShift) {
      empty = true;  // the whole line lies left of the shift
    } else {
      // What crossed the shift shows only its visible part: blank space for
      // a text line, the rest of the run for a picture line.
      const int rest = width - v.hShift;
      d.Run(1, picture ? d.PictureAttr() : baseAttr, picture ? r.cellChar : ' ', rest);
      d.column = rest + 1;
    }
  }
  if (!empty) {
    if (picture) {
      DrawPictureCells(d, pos);
    } else {
      continues = DrawTextBytes(d, pos);
    }
  }

  if (continues) d.Write(kLastColumn, d.attr, std::string_view("\xAF", 1));
  d.Run(d.column, d.attr, ' ', kLastColumn + 1 - d.column);
  if (v.hShift > 0) d.Write(1, d.attr, std::string_view("\xAE", 1));
}

void DrawTextWindow(ViewerState& v) {
  const int first = v.linesAbove() + 1;
  const int last = v.linesAbove() + v.screenRows - 2;
  for (int line = first; line <= last; ++line) {
    const uint16_t shown = static_cast<uint16_t>(std::min(line, 0xFFFF));
    DrawLine(v, shown, line - v.linesAbove() + 1);
  }
}

// Moves rows 2 .. screenRows - 1 by one row through the console's window;
// the freed row is blank in textAttr, the bars stay as they are.
void ScrollTextWindow(ViewerState& v, ScrollDirection direction) {
  ScreenLayer& s = v.screen;
  UseTextAttr(v);
  ConsoleWindow(s, 1, 2, kScreenColumns, v.screenRows - 1);
  ConsoleGotoXY(s, 1, 1);
  if (direction == ScrollDirection::Down) {
    ConsoleInsertLine(s);
  } else {
    ConsoleDeleteLine(s);
  }
  if (v.cgaScrollFix) BlinkOff(s, kClassCga);
  ConsoleWindow(s, 1, 1, kScreenColumns, v.screenRows);
}

}  // namespace tome
