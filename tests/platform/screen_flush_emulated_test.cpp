// The flush checked by what a terminal would show: its bytes are played on
// a small emulator of the sequences these terminfo entries use, and every
// cell (glyph and colours) must come out as screen memory has it, over
// random screens and changes (blocks of rows moved up and down among them),
// for each terminal type and character set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/screen_flush.h"
#include "platform/terminal_caps.h"
#include "tests/platform/flush_test_support.h"

namespace tome {
namespace {

// How a blank shows: its background, or also its foreground where reverse
// or underline show on a blank.
Rendition BlankShown(const Rendition& r) {
  if (r.invisible) return Rendition{};
  Rendition shown;
  if (r.reverse || r.underline) {
    shown = r;
    shown.blink = false;
    return shown;
  }
  shown.background = r.background;
  return shown;
}

struct Cell {
  std::string glyph = " ";
  bool alt = false;  // drawn from the VT100 graphics set
  Rendition rendition;
};

// Just enough of a VT100/xterm/Linux console for these entries: cursor
// moves, erases (with or without the current background), rep, inserting
// characters, inserting and deleting lines, SGR, the graphics character set
// through ESC ( 0, ESC ) 0, SO and SI, and a scroll region: set with
// ESC [ t ; b r (the cursor then goes home), scrolled by a line feed at its
// bottom row and ESC M at its top, where cursor up and down stop from
// inside it and the only rows lines are inserted and deleted in. A
// terminal that wraps at the last column (am without xenl) moves to the
// next line as soon as it is written, and scrolls from the last row.
class Emulator {
 public:
  Emulator(bool backColourErase, bool wrapsAtLastColumn = false)
      : bce_(backColourErase), wrapsAtLastColumn_(wrapsAtLastColumn) {}

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) i = Step(bytes, i);
  }

  Cell cells[kMaxScreenRows][kScreenColumns];
  int row = 0, column = 0;
  int rows = kMaxScreenRows;  // the terminal's height
  int linesMoved = 0;          // times lines were inserted or deleted
  int regionTop = 0, regionBottom = -1;  // the scroll region; -1: the whole screen
  std::string fault;  // the first thing the emulator could not follow

 private:
  size_t Step(const std::string& b, size_t i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B) return Escape(b, i + 1);
    if (c == '\r') return Moved(row, 0), i + 1;
    if (c == '\n') return LineFeed(), i + 1;
    if (c == '\b') return Moved(row, column - 1), i + 1;
    if (c == 0x0E || c == 0x0F) return shifted_ = c == 0x0E, i + 1;
    if (c == 0) return i + 1;  // padding
    if (c < 0x20) return Fail("control " + std::to_string(c)), i + 1;
    size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    Print(b.substr(i, length));
    return i + length;
  }

  size_t Escape(const std::string& b, size_t i) {
    if (i >= b.size()) return Fail("ESC at the end"), i;
    const char c = b[i];
    if (c == '(' || c == ')') {
      (c == '(' ? g0_ : g1_) = i + 1 < b.size() && b[i + 1] == '0';
      return i + 2;
    }
    if (c == 'M') return ReverseIndex(), i + 1;
    if (c == 'D') return LineFeed(), i + 1;
    if (c == '7' || c == '8' || c == '=' || c == '>') return i + 1;
    if (c != '[') return Fail(std::string("ESC ") + c), i + 1;
    size_t j = i + 1;
    std::string params;
    while (j < b.size() && b[j] >= 0x20 && b[j] <= 0x3F) params += b[j++];
    if (j >= b.size()) return Fail("CSI cut short"), j;
    Csi(params, b[j]);
    return j + 1;
  }

  void Csi(const std::string& params, char final) {
    std::vector<int> n;
    // Modes, the cursor's shape and visibility: nothing a cell shows.
    if (params == "4" && (final == 'h' || final == 'l')) {
      inserting_ = final == 'h';
      return;
    }
    if (final == 'h' || final == 'l' || (!params.empty() && (params[0] == '?' || params.back() == ' '))) {
      return;
    }
    std::string number;
    for (char ch : params + ";") {
      if (ch == ';') {
        n.push_back(number.empty() ? -1 : std::stoi(number));
        number.clear();
      } else {
        number += ch;
      }
    }
    auto at = [&](size_t k, int fallback) { return k < n.size() && n[k] >= 0 ? n[k] : fallback; };
    switch (final) {
      case 'H': return Moved(at(0, 1) - 1, at(1, 1) - 1);
      case 'G': return Moved(row, at(0, 1) - 1);
      case 'd': return Moved(at(0, 1) - 1, column);
      case 'A': return Moved(std::max(row - at(0, 1), row >= regionTop ? regionTop : 0), column);
      case 'B':
        return Moved(Region() && row <= regionBottom ? std::min(row + at(0, 1), regionBottom)
                                                     : row + at(0, 1),
                     column);
      case 'r':
        regionTop = at(0, 1) - 1;
        regionBottom = at(1, rows) - 1;
        if (regionTop < 0 || regionTop >= regionBottom || regionBottom >= rows) {
          Fail("a scroll region that does not fit: " + params);
        }
        if (regionTop == 0 && regionBottom == rows - 1) regionBottom = -1;  // the whole screen
        return Moved(0, 0);
      case 'C': return Moved(row, column + at(0, 1));
      case 'D': return Moved(row, column - at(0, 1));
      case 'K': return Erase(row, column, kScreenColumns - column);
      case 'X': return Erase(row, column, at(0, 1));
      case 'J':
        if (at(0, 0) == 2) {
          for (int r = 0; r < kMaxScreenRows; ++r) Erase(r, 0, kScreenColumns);
        } else {
          Erase(row, column, kScreenColumns - column);
          for (int r = row + 1; r < kMaxScreenRows; ++r) Erase(r, 0, kScreenColumns);
        }
        return;
      case 'b':
        for (int k = 0; k < at(0, 1); ++k) Print(last_);
        return;
      case '@':
        for (int k = 0; k < at(0, 1); ++k) Insert();
        return;
      case 'P':
        for (int k = 0; k < at(0, 1); ++k) Delete();
        return;
      case 'L':
        return MoveLines(row, at(0, 1));
      case 'M':
        return MoveLines(row, -at(0, 1));
      case 'm':
        for (size_t k = 0; k < n.size(); ++k) Sgr(n[k] < 0 ? 0 : n[k]);
        return;
      default:
        Fail(std::string("CSI ") + params + final);
    }
  }

  void Sgr(int code) {
    Rendition& r = current_;
    if (code == 0) r = Rendition{};
    else if (code == 1) r.bold = true;
    else if (code == 4) r.underline = true;
    else if (code == 5) r.blink = true;
    else if (code == 7) r.reverse = true;
    else if (code == 10 || code == 11) {}  // the Linux console's character sets
    else if (code >= 30 && code <= 37) r.foreground = static_cast<int8_t>(code - 30);
    else if (code >= 40 && code <= 47) r.background = static_cast<int8_t>(code - 40);
    else if (code >= 90 && code <= 97) r.foreground = static_cast<int8_t>(code - 90 + 8);
    else if (code >= 100 && code <= 107) r.background = static_cast<int8_t>(code - 100 + 8);
    else if (code == 39) r.foreground = -1;
    else if (code == 49) r.background = -1;
    else Fail("SGR " + std::to_string(code));
  }

  // A region smaller than the screen is set. Without one, a line feed on
  // the last row is taken as a move below it, which the cell checks catch.
  bool Region() const { return regionBottom >= 0; }
  int Bottom() const { return Region() ? regionBottom : rows - 1; }

  void LineFeed() {
    if (Region() && row == regionBottom) return Scroll(regionTop, -1);
    Moved(row + 1, column);
  }

  void ReverseIndex() {
    if (row == regionTop) return Scroll(regionTop, 1);
    Moved(row - 1, column);
  }

  // The rows from `from` to the region's bottom move down (count > 0) or
  // up, and the rows that open up are erased.
  void Scroll(int from, int count) {
    const int bottom = Bottom();
    const int n = count > 0 ? count : -count;
    ++linesMoved;
    if (count > 0) {
      for (int r = bottom; r >= from + n; --r) {
        std::copy(cells[r - n], cells[r - n] + kScreenColumns, cells[r]);
      }
      for (int r = from; r < from + n && r <= bottom; ++r) Erase(r, 0, kScreenColumns);
    } else {
      for (int r = from; r + n <= bottom; ++r) {
        std::copy(cells[r + n], cells[r + n] + kScreenColumns, cells[r]);
      }
      for (int r = std::max(from, bottom + 1 - n); r <= bottom; ++r) Erase(r, 0, kScreenColumns);
    }
  }

  // Lines inserted (count > 0) or deleted at row `from`, inside the scroll
  // region. The cursor goes to the row's first column.
  void MoveLines(int from, int count) {
    if (from < regionTop || from > Bottom()) return Fail("lines moved outside the region");
    Scroll(from, count);
    Moved(row, 0);
  }

  // A blank at the cursor, the rest of the row pushed right.
  void Insert() {
    if (row < 0 || row >= kMaxScreenRows) return;
    for (int c = kScreenColumns - 1; c > column; --c) cells[row][c] = cells[row][c - 1];
    Erase(row, column, 1);
  }

  // The character at the cursor deleted, the rest of the row pulled left
  // and a blank at its end.
  void Delete() {
    if (row < 0 || row >= kMaxScreenRows) return;
    for (int c = column; c < kScreenColumns - 1; ++c) cells[row][c] = cells[row][c + 1];
    Erase(row, kScreenColumns - 1, 1);
  }

  void Print(const std::string& glyph) {
    if (pendingWrap_) return Fail("a character written past the last column");
    if (row < 0 || row >= rows) return Fail("a character written off the screen");
    if (inserting_) Insert();
    Cell& cell = cells[row][column];
    cell.alt = shifted_ ? g1_ : g0_;
    cell.glyph = glyph;
    cell.rendition = current_;
    last_ = glyph;
    if (++column == kScreenColumns && wrapsAtLastColumn_) {
      column = 0;
      if (++row == rows) Fail("scrolled: the bottom-right cell was written");
    } else if (column == kScreenColumns) {
      column = kScreenColumns - 1;
      pendingWrap_ = true;
    }
  }

  void Erase(int r, int from, int count) {
    if (r < 0 || r >= kMaxScreenRows) return;
    for (int c = from; c < from + count && c < kScreenColumns; ++c) {
      cells[r][c] = Cell{};
      if (bce_) cells[r][c].rendition.background = current_.background;
    }
  }

  void Moved(int r, int c) {
    row = r;
    column = c;
    pendingWrap_ = false;
    if (r < 0 || r >= kMaxScreenRows || c < 0 || c >= kScreenColumns) Fail("moved off the screen");
  }

  void Fail(const std::string& what) {
    if (fault.empty()) fault = what;
  }

  bool bce_, wrapsAtLastColumn_;
  Rendition current_;
  bool g0_ = false, g1_ = false, shifted_ = false, pendingWrap_ = false, inserting_ = false;
  std::string last_ = " ";
};

// A random screen of runs of text, blanks, frames and shades in a few
// attributes, as the viewer's screens are made.
void Scribble(std::mt19937& rng, ScreenMemory& screen, int rowsToChange) {
  const uint8_t attributes[] = {0x07, 0x1E, 0x70, 0x4F, 0x9F, 0x00, 0x08, 0x31, 0x1F, 0x17};
  const uint8_t graphics[] = {0xC4, 0xCD, 0xB3, 0xBA, 0xC9, 0xBB, 0xDA, 0xB1, 0xDB, 0x82, 0x01};
  for (int k = 0; k < rowsToChange; ++k) {
    const int row = static_cast<int>(rng() % screen.rows) + 1;
    int column = 1 + static_cast<int>(rng() % 40);
    while (column <= kScreenColumns) {
      const int length = 1 + static_cast<int>(rng() % 30);
      const uint8_t attribute = attributes[rng() % std::size(attributes)];
      const int kind = static_cast<int>(rng() % 4);
      const uint8_t graphic = graphics[rng() % std::size(graphics)];
      for (int i = 0; i < length && column <= kScreenColumns; ++i, ++column) {
        uint8_t character = kind == 0   ? static_cast<uint8_t>('a' + rng() % 26)
                            : kind == 1 ? static_cast<uint8_t>(rng() % 3 == 0 ? 0 : ' ')
                            : kind == 2 ? graphic
                                        : static_cast<uint8_t>('x');
        screen.Char(column, row) = character;
        screen.Attr(column, row) = attribute;
      }
    }
  }
}

// Moves a block of rows up or down by some rows, as a page or a line on
// does, and fills the rows it leaves with blanks of one attribute.
void ShiftRows(std::mt19937& rng, ScreenMemory& screen) {
  const int top = static_cast<int>(rng() % (screen.rows - 2));
  const int bottom = top + 2 + static_cast<int>(rng() % (screen.rows - top - 2));
  const int count = 1 + static_cast<int>(rng() % (bottom - top));
  const bool up = rng() % 2 == 0;
  const uint8_t fill = rng() % 2 ? 0x07 : 0x1E;
  uint8_t* rows = screen.bytes.data();
  const int moved = bottom - top + 1 - count;
  if (up) {
    std::memmove(rows + top * kRowBytes, rows + (top + count) * kRowBytes, moved * kRowBytes);
  } else {
    std::memmove(rows + (top + count) * kRowBytes, rows + top * kRowBytes, moved * kRowBytes);
  }
  const int blankFirst = up ? bottom - count + 1 : top;
  for (int i = blankFirst * kRowBytes; i < (blankFirst + count) * kRowBytes; i += 2) {
    rows[i] = ' ';
    rows[i + 1] = fill;
  }
}

// A viewer's new page: every row but the first and the last a line of
// words in one attribute, some indented, some empty, then blanks; the last
// row a bar in another attribute with a changing number.
void NewPage(std::mt19937& rng, ScreenMemory& screen) {
  const uint8_t text = rng() % 2 ? 0x07 : 0x1E;
  for (int row = 2; row < screen.rows; ++row) {
    const int indent = rng() % 4 == 0 ? 2 * static_cast<int>(rng() % 3) : 0;
    const int length = rng() % 6 == 0 ? 0 : indent + static_cast<int>(rng() % 70);
    // Now and then a rule of one character or a letter outside ASCII.
    const uint8_t rule = rng() % 5 == 0 ? (rng() % 2 ? '-' : 0xC4) : 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const bool word = column > indent && column <= length && rng() % 6 != 0;
      uint8_t character = word ? static_cast<uint8_t>('a' + rng() % 26) : ' ';
      if (word && rule != 0 && column > length / 2) character = rule;
      if (word && rng() % 40 == 0) character = 0x82;
      screen.Char(column, row) = character;
      screen.Attr(column, row) = text;
    }
  }
  const std::string bar = "L: " + std::to_string(rng() % 5000);
  for (int column = 1; column <= kScreenColumns; ++column) {
    const size_t i = static_cast<size_t>(column - 1);
    screen.Char(column, screen.rows) = i < bar.size() ? static_cast<uint8_t>(bar[i]) : ' ';
    screen.Attr(column, screen.rows) = 0x70;
  }
}

struct TerminalCase {
  const char* type;
  ColourModel model;
  bool utf8;
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
  *os << c.type << (c.utf8 ? "" : "_ascii")
      << (c.model == ColourModel::Monochrome ? "_mono"
          : c.model == ColourModel::Colour8  ? "_8"
                                             : "_16");
}

class EmulatedFlushTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(EmulatedFlushTest, EveryCellShowsAsScreenMemoryHasIt) {
  std::string error;
  std::optional<TerminalCaps> loaded = LoadTerminalCaps(GetParam().type, error);
  ASSERT_TRUE(loaded) << error;
  TerminalCaps caps = *loaded;
  caps.utf8 = GetParam().utf8;
  const ColourModel model = GetParam().model;
  ScreenFlush flush(caps, model);
  std::map<char, char> alternate;
  for (size_t i = 0; i + 1 < caps.altCharsetPairs.size(); i += 2) {
    alternate[caps.altCharsetPairs[i]] = caps.altCharsetPairs[i + 1];
  }

  std::mt19937 rng(7);
  Emulator terminal(caps.backColourErase, caps.wrapsAtLastColumn);
  TerminalState state;
  ScreenMemory screen;
  screen.blink = false;
  screen.cursorHidden = true;
  std::string out;
  terminal.rows = screen.rows;
  flush.SetTerminalRows(screen.rows);
  flush.Repaint(screen, state, out);
  terminal.Feed(out);
  int regionsSet = 0;
  for (int step = 0; step < 300; ++step) {
    ScreenMemory next = screen;
    if (step % 3 == 1) ShiftRows(rng, next);
    if (step % 5 == 2) {
      NewPage(rng, next);
    } else {
      Scribble(rng, next, 1 + static_cast<int>(rng() % 6));
    }
    if (step % 37 == 5) next.blink = !next.blink;
    if (step % 53 == 20) next.rows = next.rows == 25 ? 50 : next.rows == 50 ? 43 : 25;
    next.cursorHidden = rng() % 2 == 0;
    next.cursorRow = 1 + static_cast<int>(rng() % next.rows);
    next.cursorColumn = 1 + static_cast<int>(rng() % kScreenColumns);
    out.clear();
    terminal.rows = next.rows;  // as tall as the screen: its last row scrolls
    flush.SetTerminalRows(next.rows);
    if (step % 97 == 50) {
      flush.Repaint(next, state, out);
    } else {
      flush.Flush(screen, next, state, out);
    }
    terminal.Feed(out);
    screen = next;
    regionsSet += state.regionTop >= 0;
    ASSERT_EQ(terminal.fault, "") << "step " << step;
    ASSERT_EQ(out.find("$<"), std::string::npos);
    if (!caps.utf8) {
      for (char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "step " << step;
    }

    for (int row = 1; row <= screen.rows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const uint8_t code = screen.Char(column, row);
        const Rendition r = RenditionOf(screen.Attr(column, row), screen.blink, model);
        const Cell& cell = terminal.cells[row - 1][column - 1];
        std::string glyph = Cp437ToUtf8(code);
        bool alt = false;
        if (!caps.utf8) {
          auto graphic = alternate.find(Cp437ToVt100Graphic(code));
          alt = graphic != alternate.end() && !caps.enterAltCharset.empty();
          glyph = std::string(1, alt ? graphic->second : Cp437ToAscii(code));
        }
        const bool blank = r.invisible || (glyph == " " && !alt);
        const std::string where = "step " + std::to_string(step) + " row " +
                                  std::to_string(row) + " column " + std::to_string(column);
        if (blank) {
          ASSERT_TRUE(cell.glyph == " " && !cell.alt) << where << ": " << cell.glyph;
          ASSERT_EQ(BlankShown(cell.rendition), BlankShown(r)) << where;
        } else {
          ASSERT_EQ(cell.glyph, glyph) << where;
          ASSERT_EQ(cell.alt, alt) << where;
          ASSERT_EQ(cell.rendition, r) << where;
        }
      }
    }
    if (!screen.cursorHidden) {
      ASSERT_EQ(terminal.row, screen.cursorRow - 1) << "step " << step;
      ASSERT_EQ(terminal.column, screen.cursorColumn - 1) << "step " << step;
    }
  }
  // The moved rows were scrolled into place on terminals that can, at least
  // sometimes, and in a scroll region where the terminal has one.
  if (caps.deleteLines.Present() || caps.scrollRegion.Present()) {
    EXPECT_GT(terminal.linesMoved, 0);
  }
  if (caps.scrollRegion.Present()) {
    EXPECT_GT(regionsSet, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, EmulatedFlushTest,
    ::testing::Values(TerminalCase{"xterm-256color", ColourModel::Colour16, true},
                      TerminalCase{"xterm-256color", ColourModel::Colour16, false},
                      TerminalCase{"xterm", ColourModel::Colour8, true},
                      TerminalCase{"screen", ColourModel::Colour8, true},
                      TerminalCase{"screen", ColourModel::Colour8, false},
                      TerminalCase{"linux", ColourModel::Colour8, false},
                      TerminalCase{"ansi", ColourModel::Colour8, true},  // am without xenl
                      TerminalCase{"vt100", ColourModel::Monochrome, true},
                      TerminalCase{"vt100", ColourModel::Monochrome, false},
                      TerminalCase{"xterm-256color", ColourModel::Monochrome, true}),
    [](const ::testing::TestParamInfo<TerminalCase>& info) {
      std::ostringstream name;
      PrintTo(info.param, &name);
      std::string text = name.str();
      for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return text;
    });

// A viewer's screen of `rows` rows from line `first` of a text: bars on
// the first and last rows, the last with the number of the last line shown.
ScreenMemory ViewerPage(int rows, int first) {
  ScreenMemory screen;
  screen.rows = rows;
  screen.cursorHidden = true;
  screen.blink = false;
  for (int row = 1; row <= rows; ++row) {
    const int line = first + row - 2;
    std::string text = row == 1 ? "Title" : "L: " + std::to_string(first + rows - 3);
    if (row > 1 && row < rows) text = line % 5 == 0 ? "" : "line " + std::to_string(line) + " of words";
    for (int column = 1; column <= kScreenColumns; ++column) {
      const size_t i = static_cast<size_t>(column - 1);
      screen.Char(column, row) = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
      screen.Attr(column, row) = row == 1 || row == rows ? 0x70 : 0x07;
    }
  }
  return screen;
}

// A terminal of `rows` rows, emulated, that a flush brought to show `first`
// with a repaint; Show flushes it on to another screen.
struct FlushedTerminal {
  FlushedTerminal(const TerminalCaps& caps, ColourModel model, int rows, const ScreenMemory& first)
      : flush(caps, model), terminal(caps.backColourErase, caps.wrapsAtLastColumn), shown(first) {
    flush.SetTerminalRows(rows);
    terminal.rows = rows;
    std::string out;
    flush.Repaint(shown, state, out);
    terminal.Feed(out);
  }
  // The bytes that took the terminal from what it showed to `next`.
  std::string Show(const ScreenMemory& next) {
    std::string out;
    flush.Flush(shown, next, state, out);
    terminal.Feed(out);
    shown = next;
    return out;
  }

  ScreenFlush flush;
  Emulator terminal;
  TerminalState state;
  ScreenMemory shown;
};

// Lines down and up, pages and a redraw, one after another as a reader
// presses them: on a terminal with csr the text window scrolls in a
// region of its rows, and a line down then costs a few bytes besides its
// text; on one without, by deleting and inserting lines. Every cell shows
// as screen memory has it after each key, at each height.
TEST(EmulatedFlushTest, TheTextWindowScrollsInARegionWhereTheTerminalHasOne) {
  const struct {
    const char* type;
    ColourModel model;
    bool region;  // the terminal has csr
  } terminals[] = {{"xterm-256color", ColourModel::Colour16, true},
                   {"screen", ColourModel::Colour8, true},
                   {"linux", ColourModel::Colour8, true},
                   {"vt100", ColourModel::Monochrome, true},
                   {"ansi", ColourModel::Colour8, false}};
  // The first line shown after each key.
  const int tops[] = {1, 2, 3, 4, 3, 2, 25, 26, 25, 60, 59, 60, 61};
  for (const auto& t : terminals) {
    std::string error;
    std::optional<TerminalCaps> caps = LoadTerminalCaps(t.type, error);
    ASSERT_TRUE(caps) << error;
    caps->utf8 = true;
    ASSERT_EQ(caps->scrollRegion.Present(), t.region) << t.type;
    for (const int rows : {24, 25, 43, 50}) {
      const std::string where = std::string(t.type) + " " + std::to_string(rows) + " rows";
      FlushedTerminal screen(*caps, t.model, rows, ViewerPage(rows, 1));
      const Emulator& terminal = screen.terminal;
      const ScreenMemory& shown = screen.shown;
      size_t lineDown = 0;  // the bytes of the last line down
      for (size_t k = 1; k < std::size(tops); ++k) {
        const std::string out = screen.Show(ViewerPage(rows, tops[k]));
        if (tops[k] == tops[k - 1] + 1) lineDown = out.size();
        ASSERT_EQ(terminal.fault, "") << where << " key " << k;
        for (int row = 1; row <= rows; ++row) {
          for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = terminal.cells[row - 1][column - 1];
            const uint8_t code = shown.Char(column, row);
            ASSERT_EQ(cell.glyph, std::string(1, static_cast<char>(code)))
                << where << " key " << k << " row " << row << " column " << column;
            if (code != ' ') {
              ASSERT_EQ(cell.rendition, RenditionOf(shown.Attr(column, row), false, t.model))
                  << where << " key " << k << " row " << row << " column " << column;
            }
          }
        }
      }
      // The region is the text window's rows, and a repaint gives it up.
      const TerminalState& state = screen.state;
      if (t.region) {
        EXPECT_EQ(state.regionTop, 1) << where;
        EXPECT_EQ(state.regionBottom, rows - 2) << where;
        // The line itself, the bar's digit, and a few bytes of moves,
        // attributes and the scroll (where blanks can be erased in the
        // text's colours; elsewhere the line's blanks are written too).
        if (caps->backColourErase) {
          EXPECT_LE(lineDown, std::string("line 61 of words").size() + 30) << where << ": " << lineDown;
        }
        std::string out;
        screen.flush.Repaint(shown, screen.state, out);
        EXPECT_EQ(out.rfind(screen.flush.RegionReset(rows), 0), 0u) << where;
        EXPECT_EQ(state.regionTop, -1) << where;
      } else {
        EXPECT_EQ(state.regionTop, -1) << where;
      }
    }
  }
}

// A viewer's page of `rows` rows shifted sideways by `shift` columns: the
// text's lines, some longer than the screen, start `shift` columns to the
// left, and column 1 holds the shift mark while the shift is above 0.
ScreenMemory ShiftedPage(int rows, int shift) {
  ScreenMemory screen = ViewerPage(rows, 1);
  for (int row = 2; row < rows; ++row) {
    std::string text = std::string(row % 4, ' ') + "line " + std::to_string(row) + " of words";
    while (text.size() < (row % 3 == 0 ? 100u : 60u)) text += " and more words";
    text += " " + std::to_string(row);  // no two rows alike, shifted or not
    text = shift < static_cast<int>(text.size()) ? text.substr(static_cast<size_t>(shift)) : "";
    for (int column = 1; column <= kScreenColumns; ++column) {
      const size_t i = static_cast<size_t>(column - 1);
      screen.Char(column, row) = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
      screen.Attr(column, row) = row % 5 == 0 ? 0x1E : 0x07;
    }
    if (shift > 0) screen.Char(1, row) = 0xAE;
  }
  return screen;
}

// A shift of the text sideways moves each row with dch or ich where the
// terminal has them: every cell shows as screen memory has it after each
// key, and a shift by a column costs a few bytes a row on xterm.
TEST(EmulatedFlushTest, RowsShiftedSidewaysShowAsScreenMemoryHasThem) {
  const struct {
    const char* type;
    ColourModel model;
  } terminals[] = {{"xterm-256color", ColourModel::Colour16}, {"screen", ColourModel::Colour8},
                   {"linux", ColourModel::Colour8},         {"ansi", ColourModel::Colour8},
                   {"vt220", ColourModel::Monochrome}};
  // The shift after each key: right by ones and by 8, then back.
  const int shifts[] = {0, 1, 2, 3, 11, 19, 18, 17, 9, 1, 0, 8, 0};
  for (const auto& t : terminals) {
    std::string error;
    std::optional<TerminalCaps> caps = LoadTerminalCaps(t.type, error);
    ASSERT_TRUE(caps) << error;
    caps->utf8 = true;
    const int rows = 25;
    FlushedTerminal screen(*caps, t.model, rows, ShiftedPage(rows, 0));
    const Emulator& terminal = screen.terminal;
    const ScreenMemory& shown = screen.shown;
    for (size_t k = 1; k < std::size(shifts); ++k) {
      const ScreenMemory next = ShiftedPage(rows, shifts[k]);
      screen.Show(next);
      const std::string where = std::string(t.type) + " key " + std::to_string(k);
      ASSERT_EQ(terminal.fault, "") << where;
      if (std::string(t.type) == "xterm-256color" && std::abs(shifts[k] - shifts[k - 1]) == 1) {
        TerminalCaps drawing = *caps;
        drawing.deleteChars = drawing.insertChars = ParamString();
        const ScreenMemory before = ShiftedPage(rows, shifts[k - 1]);
        EXPECT_LT(2 * FlushBytes(*caps, t.model, before, next).size(),
                  FlushBytes(drawing, t.model, before, next).size())
            << where;
      }
      for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
          const Cell& cell = terminal.cells[row - 1][column - 1];
          const uint8_t code = shown.Char(column, row);
          const Rendition r = RenditionOf(shown.Attr(column, row), false, t.model);
          ASSERT_EQ(cell.glyph, Cp437ToUtf8(code)) << where << " row " << row << " column " << column;
          if (code == ' ') {
            ASSERT_EQ(BlankShown(cell.rendition), BlankShown(r))
                << where << " row " << row << " column " << column;
          } else {
            ASSERT_EQ(cell.rendition, r) << where << " row " << row << " column " << column;
          }
        }
      }
    }
  }
}

// A terminal that scrolls when its bottom-right cell is written and has no
// ich: with insert mode the cell is pushed into place by it; without, that
// one cell is left as it was. Nothing else moves.
TEST(EmulatedFlushTest, TheBottomRightCellByInsertModeOrNotAtAll) {
  std::string error;
  std::optional<TerminalCaps> loaded = LoadTerminalCaps("ansi", error);
  ASSERT_TRUE(loaded) << error;
  ASSERT_TRUE(loaded->wrapsAtLastColumn);
  for (const bool insertMode : {true, false}) {
    TerminalCaps caps = *loaded;
    caps.insertCharacter.clear();
    caps.repeatLast = ParamString();
    if (insertMode) {
      caps.enterInsertMode = "\x1b[4h";
      caps.exitInsertMode = "\x1b[4l";
    }
    ScreenFlush flush(caps, ColourModel::Colour8);
    ScreenMemory screen;
    screen.rows = 25;
    screen.cursorHidden = true;
    for (int column = 1; column <= kScreenColumns; ++column) {
      screen.Char(column, 25) = static_cast<uint8_t>('a' + column % 26);
      screen.Attr(column, 25) = 0x70;
    }
    Emulator terminal(caps.backColourErase, true);
    terminal.rows = 25;
    TerminalState state;
    std::string out;
    flush.Repaint(screen, state, out);
    terminal.Feed(out);
    EXPECT_EQ(terminal.fault, "") << insertMode;
    EXPECT_EQ(terminal.cells[24][78].glyph, std::string(1, 'a' + 79 % 26)) << insertMode;
    EXPECT_EQ(terminal.cells[24][79].glyph, insertMode ? std::string(1, 'a' + 80 % 26) : " ");
    EXPECT_EQ(terminal.cells[24][79].rendition.background, insertMode ? 7 : -1);
    EXPECT_EQ(terminal.cells[0][0].glyph, " ") << insertMode;
  }
}

}  // namespace
}  // namespace tome
