// The table-driven text window against the line drawing it replaced, a chain
// of byte tests kept here as the reference: random images drawn at random
// shifts, margins and marks give the same cells, colours and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "screen/primitives.h"
#include "tests/support/random_book.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/renderer.h"

namespace tome {
namespace reference {
namespace {

constexpr int kLastColumn = 80;
constexpr int kTabWidth = 8;

// One DrawLine call: where it writes and in which colours.
struct LineDraw {
  ViewerState& v;
  int row;
  bool marked;     // the line lies in the marked block
  uint8_t attr = 0;  // the text's colour so far
  int column = 1;  // where the next element goes; may run past 80

  // Writes text at a column of this row, cut at column 80.
  void Write(int at, uint8_t attr, std::string_view text) {
    if (at > kLastColumn || text.empty()) return;
    WriteAt(v.screen, at, row, attr, text.substr(0, kLastColumn - at + 1));
  }
  // n copies of a character at a column, cut at column 80.
  void Run(int at, uint8_t attr, uint8_t character, int n) {
    if (at > kLastColumn || n <= 0) return;
    WriteAt(v.screen, at, row, attr, CharString(character, std::min(n, kLastColumn - at + 1)));
  }
  uint8_t PictureAttr() const { return marked ? v.markAttr : v.reader.cellAttr; }
};

bool PhrasesOn(const ViewerState& v) {
  return v.book.PhraseCoding() && !v.reader.literalLine;
}

// The display width of one text-line byte.
int TextWidth(const ViewerState& v, uint8_t c) {
  if (c == kTab) return kTabWidth;
  if (PhrasesOn(v) && IsPhraseCode(c)) return static_cast<int>(v.book.Phrase(c).size());
  if (IsStyleCode(c) || c == v.book.HiddenChar()) return 0;
  return 1;
}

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
  while (r.At(pos) != kCR && width <= v.hShift) {
    if (r.isPicture) {
      ReadPictureCell(r, pos);
      width += r.cellCount;
    } else {
      width += TextWidth(v, r.At(pos));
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
  bool hidden = false;
  for (uint8_t c = r.At(pos); c != kCR; c = r.At(++pos)) {
    if (IsStyleCode(c)) {
      if (d.marked) continue;
      if (c == kEmph1On) {
        d.attr = v.emph1Attr;
      } else if (c == kEmph2On) {
        d.attr = v.emph2Attr;
      } else if (c == kEmph3On) {
        d.attr = v.emph3Attr;
      } else {
        d.attr = v.textAttr;
      }
    } else if (c == kTab) {
      d.Run(d.column, d.attr, ' ', kTabWidth);
      d.column += kTabWidth;
      hidden = hidden || d.column > kLastColumn + 1;
    } else if (PhrasesOn(v) && IsPhraseCode(c)) {
      const std::string_view phrase = v.book.Phrase(c);
      d.Write(d.column, d.attr, phrase);
      d.column += static_cast<int>(phrase.size());
      hidden = hidden || d.column > kLastColumn + 1;
    } else if (c == v.book.HiddenChar()) {
      continue;  // shows nothing and takes no column
    } else if (d.column > kLastColumn) {
      return true;
    } else {
      const char shown = c == kFormFeed ? ' ' : static_cast<char>(c);
      d.Write(d.column, d.attr, std::string_view(&shown, 1));
      ++d.column;
    }
  }
  return hidden;
}

}  // namespace

void DrawLine(ViewerState& v, uint16_t line, int row) {
  LineReader& r = v.reader;
  LineDraw d{v, row, v.marking && v.markFirst <= line && line <= v.markLast};
  d.attr = d.marked ? v.markAttr : v.textAttr;
  const uint8_t baseAttr = d.attr;
  r.cellAttr = d.attr;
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
      d.Write(1, d.attr, v.marginString);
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

}  // namespace reference

namespace {

class RendererRoundTrip : public ViewerFixture {};

TEST_F(RendererRoundTrip, RandomImagesDrawAsTheReferenceDoes) {
  std::mt19937 rng(12);
  constexpr int kLines = 600;
  for (int book = 0; book < 8; ++book) {
    image = std::make_unique<BookImage>(RandomBook(rng, kLines));
    InitScreenLayer(screen);
    v = std::make_unique<ViewerState>(screen, *image);
    StartUp(*v, {});
    v->lineCount = v->reader.lineCount = kLines - 3;  // a few lines past the count
    v->emph1Attr = 0x1E, v->emph2Attr = 0x2A, v->emph3Attr = 0x3F, v->markAttr = 0x70;
    for (int line = 0; line <= kLines; ++line) {
      const auto n = static_cast<uint16_t>(line);
      v->hShift = static_cast<uint8_t>(rng() % 3 ? 0 : rng() % 194);
      v->marking = rng() % 5 == 0;
      v->markFirst = static_cast<uint16_t>(line - rng() % 2), v->markLast = n;
      v->pictureMenuDrawing = rng() % 8 == 0;
      reference::DrawLine(*v, n, 2);
      const std::string referenceRow = Row(2);
      std::vector<uint8_t> referenceCells = Snapshot();
      const LineReader referenceReader = v->reader;
      DrawLine(*v, n, 2);
      ASSERT_EQ(Row(2), referenceRow) << "book " << book << " line " << line;
      ASSERT_EQ(Snapshot(), referenceCells) << "book " << book << " line " << line;
      ASSERT_EQ(v->reader.cellAttr, referenceReader.cellAttr);
      ASSERT_EQ(v->reader.cellChar, referenceReader.cellChar);
      ASSERT_EQ(v->reader.cellCount, referenceReader.cellCount);
    }
  }
}

}  // namespace
}  // namespace tome
