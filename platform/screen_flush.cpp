#include "platform/screen_flush.h"

#include "platform/cp437.h"

namespace tome {

namespace {

// The ANSI number of each PC colour 0..7 (PC 1 blue is ANSI 4, 4 red is 1 ...).
constexpr int8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cursor move is built from at most this many single-step moves in a row;
// beyond it the parameterised forms are always shorter.
constexpr int kMaxSteps = 4;
// Gaps of up to this many unchanged cells may be crossed by writing them again.
constexpr int kMaxRewrite = 8;

// Appends `piece` `count` times; false when `piece` is missing.
bool Repeat(const std::string& piece, int count, std::string& out) {
  if (piece.empty()) return false;
  for (int i = 0; i < count; ++i) out += piece;
  return true;
}

// Keeps `candidate` in `best` when it is shorter (an empty candidate is none).
void Keep(const std::string& candidate, std::string& best) {
  if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = candidate;
}

// The shorter of two moves, where an empty one is none.
std::string Shorter(std::string a, const std::string& b) {
  Keep(b, a);
  return a;
}

// The cheapest move along one line from `from` to `to` (both from 0) with
// the relative forms; empty when there is none.
std::string MoveAlong(int from, int to, const std::string& stepForward,
                      const std::vector<std::string>& forwardBy, const std::string& stepBack,
                      const std::vector<std::string>& backBy) {
  int distance = to > from ? to - from : from - to;
  if (distance == 0) return "";
  std::string best = TerminalCaps::At(to > from ? forwardBy : backBy, distance);
  std::string steps;
  if (distance <= kMaxSteps && Repeat(to > from ? stepForward : stepBack, distance, steps)) {
    Keep(steps, best);
  }
  return best;
}

}  // namespace

ColourModel ColourModelFor(int colours, bool colourRefused) {
  if (colourRefused || colours < 8) return ColourModel::Monochrome;
  return colours < 16 ? ColourModel::Colour8 : ColourModel::Colour16;
}

Rendition RenditionOf(uint8_t attribute, bool blink, ColourModel model) {
  Rendition r;
  bool bit7 = (attribute & 0x80) != 0;
  if (model == ColourModel::Monochrome) {
    uint8_t colours = attribute & 0x77;
    if (colours == 0x00) {
      r.invisible = true;
      return r;
    }
    r.reverse = colours == 0x70;
    r.underline = colours == 0x01;
    r.bold = (attribute & 0x08) != 0;
    r.blink = blink && bit7;
    return r;
  }
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  bool brightBackground = !blink && bit7;
  r.blink = blink && bit7;
  r.foreground = static_cast<int8_t>(kAnsiOfPc[foreground & 7] + (foreground & 8));
  r.background = static_cast<int8_t>(kAnsiOfPc[background] + (brightBackground ? 8 : 0));
  if (model == ColourModel::Colour8) {
    r.bold = foreground >= 8;
    r.foreground &= 7;
    r.background &= 7;
  }
  return r;
}

ScreenFlush::ScreenFlush(const TerminalCaps& caps, ColourModel model) : caps_(caps) {
  // Looks are numbered across both blink states, so that an attribute that
  // shows differently once blinking is switched counts as changed.
  for (int i = 0; i < 512; ++i) {
    Rendition& r = renditions_[i / 256][i % 256];
    r = RenditionOf(static_cast<uint8_t>(i % 256), i >= 256, model);
    int same = 0;
    while (!(renditions_[same / 256][same % 256] == r)) ++same;
    looks_[i / 256][i % 256] = static_cast<uint16_t>(same);
  }
  for (int code = 0; code < 256; ++code) {
    std::string utf8 = Cp437ToUtf8(static_cast<uint8_t>(code));
    Glyph& g = glyphs_[code];
    g.length = static_cast<uint8_t>(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) g.bytes[i] = utf8[i];
  }
}

const Rendition& ScreenFlush::RenditionAt(const ScreenMemory& screen, int row, int column) const {
  return renditions_[screen.blink ? 1 : 0][screen.Attr(column + 1, row + 1)];
}

const ScreenFlush::Glyph& ScreenFlush::GlyphAt(const ScreenMemory& screen, int row,
                                               int column) const {
  if (RenditionAt(screen, row, column).invisible) return glyphs_[' '];
  return glyphs_[screen.Char(column + 1, row + 1)];
}

// What a cell looks like, as a number: two cells look the same exactly when
// their numbers are equal (00h, 20h and FFh are all blanks, attributes that
// show alike are alike, and an invisible cell is a blank).
uint32_t ScreenFlush::LookAt(const ScreenMemory& screen, int row, int column) const {
  uint16_t look = looks_[screen.blink ? 1 : 0][screen.Attr(column + 1, row + 1)];
  uint32_t character =
      GlyphAt(screen, row, column).IsBlank() ? ' ' : screen.Char(column + 1, row + 1);
  return character << 16 | look;
}

void ScreenFlush::Flush(const ScreenMemory& before, const ScreenMemory& after, TerminalState& state,
                        std::string& out) const {
  DrawCells(&before, after, state, out);
  PlaceCursor(after, state, out);
}

void ScreenFlush::Repaint(const ScreenMemory& after, TerminalState& state, std::string& out) const {
  state.renditionKnown = false;
  SetRendition(Rendition{}, state, out);
  out += caps_.clearScreen;
  state.row = caps_.clearScreen.empty() ? -1 : 0;
  state.column = state.row;
  DrawCells(nullptr, after, state, out);
  PlaceCursor(after, state, out);
}

// Writes the cells of `after` that differ from `before`; with no `before`
// (after a clear), every cell that is not a plain blank.
void ScreenFlush::DrawCells(const ScreenMemory* before, const ScreenMemory& after,
                            TerminalState& state, std::string& out) const {
  const Rendition plain;
  for (int row = 0; row < after.rows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Rendition& rendition = RenditionAt(after, row, column);
      const Glyph& glyph = GlyphAt(after, row, column);
      bool changed;
      if (before == nullptr) {
        changed = !(glyph.IsBlank() && (rendition.invisible || rendition == plain));
      } else {
        changed = row >= before->rows || LookAt(*before, row, column) != LookAt(after, row, column);
      }
      if (!changed) continue;
      MoveCursor(row, column, after, state, out);
      SetRendition(rendition, state, out);
      out.append(glyph.bytes, glyph.length);
      // After the last column the terminal may be waiting to wrap: where the
      // cursor is depends on the terminal, so the next move is absolute.
      if (++state.column >= kScreenColumns) state.row = state.column = -1;
    }
  }

  // Rows the screen no longer has are cleared.
  if (before != nullptr && before->rows > after.rows) {
    MoveCursor(after.rows, 0, after, state, out);
    SetRendition(plain, state, out);
    if (!caps_.clearToEndOfScreen.empty()) {
      out += caps_.clearToEndOfScreen;
    } else {
      for (int row = after.rows; row < before->rows; ++row) {
        MoveCursor(row, 0, after, state, out);
        out.append(kScreenColumns, ' ');
        state.row = state.column = -1;
      }
    }
  }
}

// Moves the terminal's cursor to (row, column), from 0, by the shortest of
// the moves the terminal offers: absolute, along the row or column, by
// single steps, or by writing again the few unchanged cells in between.
void ScreenFlush::MoveCursor(int row, int column, const ScreenMemory& after, TerminalState& state,
                             std::string& out) const {
  if (state.row == row && state.column == column) return;
  std::string best = TerminalCaps::At(caps_.cursorAddress, row * kCapsColumns + column);
  if (row == 0 && column == 0) Keep(caps_.cursorHome, best);

  if (state.row >= 0 && state.column >= 0) {
    std::string across = MoveAlong(state.column, column, caps_.cursorRight, caps_.cursorRightBy,
                                   caps_.cursorLeft, caps_.cursorLeftBy);
    std::string down = MoveAlong(state.row, row, caps_.cursorDown, caps_.cursorDownBy,
                                 caps_.cursorUp, caps_.cursorUpBy);
    if (state.column != column)
      across = Shorter(across, TerminalCaps::At(caps_.columnAddress, column));
    if (state.row != row) down = Shorter(down, TerminalCaps::At(caps_.rowAddress, row));

    if (state.row == row) {
      Keep(across, best);
      if (column == 0) Keep(caps_.carriageReturn, best);
      int gap = column - state.column;
      if (gap > 0 && gap <= kMaxRewrite && state.renditionKnown) {
        std::string cells;
        bool same = true;
        for (int c = state.column; c < column && same; ++c) {
          same = RenditionAt(after, row, c) == state.rendition ||
                 (RenditionAt(after, row, c).invisible && state.rendition == Rendition{});
          const Glyph& glyph = GlyphAt(after, row, c);
          cells.append(glyph.bytes, glyph.length);
        }
        if (same) Keep(cells, best);
      }
    } else if (state.column == column) {
      Keep(down, best);
    } else if (!down.empty() && !across.empty()) {
      Keep(down + across, best);
      if (column == 0 && !caps_.carriageReturn.empty()) Keep(caps_.carriageReturn + down, best);
    }
  }
  out += best;
  state.row = row;
  state.column = column;
}

// Switches the terminal to `wanted`, sending only what changes. Attributes
// can only be switched off all together (sgr0), so losing one resets all.
void ScreenFlush::SetRendition(const Rendition& wantedCell, TerminalState& state,
                               std::string& out) const {
  Rendition wanted = wantedCell.invisible ? Rendition{} : wantedCell;
  if (state.renditionKnown && state.rendition == wanted) return;
  Rendition now = state.renditionKnown ? state.rendition : Rendition{};
  bool reset = !state.renditionKnown || (now.bold && !wanted.bold) ||
               (now.blink && !wanted.blink) || (now.underline && !wanted.underline) ||
               (now.reverse && !wanted.reverse) || (now.foreground >= 0 && wanted.foreground < 0) ||
               (now.background >= 0 && wanted.background < 0);
  if (reset) {
    out += caps_.exitAttributeMode;
    now = Rendition{};
  }
  if (wanted.bold && !now.bold) out += caps_.enterBold;
  if (wanted.blink && !now.blink) out += caps_.enterBlink;
  if (wanted.underline && !now.underline) out += caps_.enterUnderline;
  if (wanted.reverse && !now.reverse) out += caps_.enterReverse;
  if (wanted.foreground >= 0 && wanted.foreground != now.foreground) {
    out += TerminalCaps::At(caps_.foreground, wanted.foreground);
  }
  if (wanted.background >= 0 && wanted.background != now.background) {
    out += TerminalCaps::At(caps_.background, wanted.background);
  }
  state.rendition = wanted;
  state.renditionKnown = true;
}

// Shows the cursor at its cell with its shape (an underline, or a block for
// a tall cursor), or hides it.
void ScreenFlush::PlaceCursor(const ScreenMemory& after, TerminalState& state,
                              std::string& out) const {
  bool onScreen = after.cursorColumn >= 1 && after.cursorColumn <= kScreenColumns &&
                  after.cursorRow >= 1 && after.cursorRow <= after.rows;
  if (after.cursorHidden || !onScreen) {
    if (state.cursorShown != 0) out += caps_.cursorInvisible;
    state.cursorShown = 0;
    return;
  }
  MoveCursor(after.cursorRow - 1, after.cursorColumn - 1, after, state, out);
  if (!caps_.cursorStyle.empty()) {
    bool underline =
        after.cursorStart <= after.cursorEnd && after.cursorStart > after.cursorEnd / 2;
    int style = underline ? 4 : 2;  // steady underline, steady block
    if (state.cursorStyle != style) out += TerminalCaps::At(caps_.cursorStyle, style);
    state.cursorStyle = style;
  }
  if (state.cursorShown != 1) {
    out += caps_.cursorNormal.empty() ? caps_.cursorVisible : caps_.cursorNormal;
  }
  state.cursorShown = 1;
}

}  // namespace tome
