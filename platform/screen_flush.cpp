#include "platform/screen_flush.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "platform/cell_bits.h"
#include "platform/cp437.h"

namespace tome {

namespace {

// The ANSI number of each PC colour 0..7 (PC 1 blue is ANSI 4, 4 red is 1 ...).
constexpr int8_t kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int8_t kBlack = 0, kWhite = 7;

// A cursor move is built from at most this many single-step moves in a row;
// beyond it the parameterised forms are always shorter.
constexpr int kMaxSteps = 4;
// Gaps of up to this many unchanged cells may be crossed by writing them again.
constexpr int kMaxRewrite = 8;

// The key of a blank cell: this bit and its look's id (0 for an invisible cell).
constexpr uint32_t kBlankKey = 0x80000000u;
// The character an invisible cell shows.
constexpr uint8_t kSpace = ' ';

// What Flush's rows show besides a row of the old screen.
constexpr int kBlankRow = -1, kNewRow = -2;
// What crossing a run of unchanged cells costs at most, about: a short move.
constexpr int kShortMove = 4;
// Rows are shifted sideways by up to this many columns (ShiftRow).
constexpr int kMaxShift = 8;

// How a blank of rendition `r` shows: only its background, unless reverse
// or underline show on it too.
Rendition BlankLook(const Rendition& r) {
  if (r.invisible) return Rendition{};
  if (r.reverse || r.underline) {
    Rendition shown = r;
    shown.blink = false;
    return shown;
  }
  Rendition shown;
  shown.background = r.background;
  return shown;
}

// One way of moving the cursor along a row or a column, and its cost.
enum class Way { None, Steps, By, Address };
struct Move {
  int cost = 0;
  Way way = Way::None;
};

// The cheapest move from `from` to `to` along one row or column.
Move Along(int from, int to, const std::string& stepForward, const ParamString& forwardBy,
           const std::string& stepBack, const ParamString& backBy, const ParamString& address) {
  if (from == to) return {};
  const bool forward = to > from;
  const int distance = forward ? to - from : from - to;
  Move best{address.Cost(to), Way::Address};
  const int by = (forward ? forwardBy : backBy).Cost(distance);
  if (by < best.cost) best = {by, Way::By};
  const std::string& step = forward ? stepForward : stepBack;
  const int steps = static_cast<int>(step.size()) * distance;
  if (!step.empty() && distance <= kMaxSteps && steps < best.cost) best = {steps, Way::Steps};
  return best;
}

void Emit(const Move& move, int from, int to, const std::string& stepForward,
          const ParamString& forwardBy, const std::string& stepBack, const ParamString& backBy,
          const ParamString& address, std::string& out) {
  const bool forward = to > from;
  const int distance = forward ? to - from : from - to;
  switch (move.way) {
    case Way::None:
      break;
    case Way::Steps:
      for (int i = 0; i < distance; ++i) out += forward ? stepForward : stepBack;
      break;
    case Way::By:
      (forward ? forwardBy : backBy).Append(out, distance);
      break;
    case Way::Address:
      address.Append(out, to);
      break;
  }
}

// Whether `s` from `from` to its end is one SGR sequence of numbers:
// ESC [, digits and semicolons, m.
bool IsPlainSgr(const std::string& s, size_t from) {
  if (s.size() < from + 3 || s[from] != '\x1b' || s[from + 1] != '[' || s.back() != 'm') {
    return false;
  }
  for (size_t i = from + 2; i + 1 < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

// Appends an attribute string. One that is an SGR sequence of numbers,
// coming right after another, is joined to it: ESC [ 1 m and ESC [ 3 7 m go
// out as ESC [ 1 ; 3 7 m. `joinable` is where such a sequence at the end of
// `out` starts, or npos.
void AppendAttribute(std::string& out, const std::string& piece, size_t& joinable) {
  if (piece.empty()) return;
  if (joinable != std::string::npos && piece.size() > 3 && IsPlainSgr(piece, 0)) {
    out.pop_back();                              // the 'm'
    if (out.size() == joinable + 2) out += '0';  // ESC [ m: everything off
    out += ';';
    out.append(piece, 2, std::string::npos);
    return;
  }
  const size_t start = out.size();
  out += piece;
  const size_t escape = piece.rfind('\x1b');
  joinable = escape != std::string::npos && IsPlainSgr(out, start + escape) ? start + escape
                                                                            : std::string::npos;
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
    // Bit 7 never blinks here, so it reads as it does while blinking is
    // off: 80h is black on dark grey, dark text on a lit ground, shown
    // reversed rather than as black on black.
    const bool darkOnLit = attribute == 0x80;
    if (colours == 0x00 && !darkOnLit) {
      r.invisible = true;
      return r;
    }
    r.reverse = colours == 0x70 || darkOnLit;
    r.underline = colours == 0x01;
    r.bold = (attribute & 0x08) != 0;
    return r;
  }
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  bool brightBackground = !blink && bit7;
  r.blink = blink && bit7;
  r.foreground = static_cast<int8_t>(kAnsiOfPc[foreground & 7] + (foreground & 8));
  r.background = static_cast<int8_t>(kAnsiOfPc[background] + (brightBackground ? 8 : 0));
  if (model == ColourModel::Colour8) {
    const bool distinct = r.foreground != r.background;
    r.bold = foreground >= 8;
    r.foreground &= 7;
    r.background &= 7;
    // Two colours that differed only in brightness would now be one: the
    // bright one becomes white, or black where the other is white.
    if (distinct && r.foreground == r.background) {
      const int8_t other = r.foreground == kWhite ? kBlack : kWhite;
      if (foreground >= 8) {
        r.foreground = other;
        r.bold = false;
      } else {
        r.background = other;
      }
    }
  }
  return r;
}

ScreenFlush::ScreenFlush(const TerminalCaps& caps, ColourModel model) : caps_(caps) {
  // A look's number is its rendition packed into 15 bits, so that it is the
  // same across both blink states exactly when the rendition is: an
  // attribute that shows differently once blinking is switched counts as
  // changed. The terminal's own colours are 0.
  auto number = [](const Rendition& r) {
    return static_cast<uint16_t>((r.foreground + 1) | (r.background + 1) << 5 | r.bold << 10 |
                                 r.blink << 11 | r.underline << 12 | r.reverse << 13 |
                                 r.invisible << 14);
  };
  for (int i = 0; i < 512; ++i) {
    Look& look = looks_[i / 256][i % 256];
    look.rendition = RenditionOf(static_cast<uint8_t>(i % 256), i >= 256, model);
    look.id = number(look.rendition);
    const Rendition blank = BlankLook(look.rendition);
    look.erasable =
        !blank.reverse && !blank.underline && (blank.background < 0 || caps.backColourErase);
    look.erasesAlike = look.erasable && blank == look.rendition;
    look.sent = look.rendition.invisible ? Rendition{} : look.rendition;
    attributeKeys_[i / 256][i % 256] = look.rendition.invisible ? kBlankKey : look.id;
  }

  // Outside UTF-8: the alternate character set where acsc has the graphic.
  std::map<char, char> alternate;
  if (!caps.utf8 && !caps.enterAltCharset.empty()) {
    const std::string& pairs = caps.altCharsetPairs;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) alternate[pairs[i]] = pairs[i + 1];
  }
  for (int code = 0; code < 256; ++code) {
    Glyph& g = glyphs_[code];
    g.alt = false;
    if (caps.utf8) {
      std::string utf8 = Cp437ToUtf8(static_cast<uint8_t>(code));
      g.length = static_cast<uint8_t>(utf8.size());
      std::memcpy(g.bytes, utf8.data(), utf8.size());
      continue;
    }
    g.length = 1;
    auto graphic = alternate.find(Cp437ToVt100Graphic(static_cast<uint8_t>(code)));
    if (graphic != alternate.end()) {
      g.bytes[0] = graphic->second;
      g.alt = usesAlt_ = true;
    } else {
      g.bytes[0] = Cp437ToAscii(static_cast<uint8_t>(code));
    }
  }
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = glyphs_[code];
    characterKeys_[code] = g.IsBlank() ? kBlankKey : static_cast<uint32_t>(code) << 16;
    plainBytes_[code] = g.length == 1 && !g.alt ? static_cast<uint8_t>(g.bytes[0]) : -1;
  }
  std::fill(std::begin(hiddenBytes_), std::end(hiddenBytes_), plainBytes_[kSpace]);
  asciiIsItself_ = true;
  for (int code = 0x20; code < 0x7F; ++code)
    asciiIsItself_ = asciiIsItself_ && plainBytes_[code] == code;
  plainBlanks_ = true;
  for (int code = 0; code < 256; ++code) {
    const uint32_t plain = IsBlankCharacter(code) ? kBlankKey : static_cast<uint32_t>(code) << 16;
    plainBlanks_ = plainBlanks_ && characterKeys_[code] == plain;
  }
  sgr0ExitsAlt_ = !caps.exitAltCharset.empty() &&
                  caps.exitAttributeMode.find(caps.exitAltCharset) != std::string::npos;
  // The shortest forward move along a row, the parameterised ones taken at
  // their smallest values.
  shortestMove_ = std::min(
      {caps.cursorRightBy.Cost(1), caps.columnAddress.Cost(0), caps.cursorAddress.Cost(0, 0)});
  if (!caps.cursorRight.empty()) {
    shortestMove_ = std::min(shortestMove_, static_cast<int>(caps.cursorRight.size()));
  }
  minRun_ = kScreenColumns + 1;
  for (int n = kScreenColumns; n >= 2; --n) {
    if (ErasesCheaper(n) || RepeatsCheaper(n)) minRun_ = n;
  }
}

bool ScreenFlush::ErasesCheaper(int count) const {
  return caps_.eraseChars.Cost(count) + caps_.cursorRightBy.Cost(count) < count;
}

bool ScreenFlush::RepeatsCheaper(int count) const {
  return 1 + caps_.repeatLast.Cost(count) < count;
}

const ScreenFlush::Look& ScreenFlush::LookAt(const ScreenMemory& screen, int row,
                                             int column) const {
  return looks_[screen.blink ? 1 : 0][screen.bytes[row * kRowBytes + column * 2 + 1]];
}

const ScreenFlush::Glyph& ScreenFlush::GlyphAt(const ScreenMemory& screen, int row,
                                               int column) const {
  if (LookAt(screen, row, column).rendition.invisible) return glyphs_[kSpace];
  return glyphs_[screen.bytes[row * kRowBytes + column * 2]];
}

// What the cells of a row look like, as numbers: two cells look the same
// exactly when their numbers are equal (00h, 20h and FFh are all blanks,
// attributes that show alike are alike, and an invisible cell is a blank).
// A blank keeps its whole rendition, so that a terminal that reports its
// cells' colours reports the same for a blank however it was reached.
void ScreenFlush::Keys(const ScreenMemory& screen, int row, RowKeys& keys) const {
  const uint8_t* cell = screen.bytes.data() + row * kRowBytes;
  const uint32_t* attributeKeys = attributeKeys_[screen.blink ? 1 : 0];
  // A row of text in one visible attribute, the usual row, many cells at a time.
  const uint32_t rowAttribute = attributeKeys[cell[1]];
  if (plainBlanks_ && !(rowAttribute & kBlankKey) && OneAttribute(cell)) {
    TextKeys(cell, rowAttribute, kBlankKey, keys);
    return;
  }
  const uint32_t* characterKeys = characterKeys_;
  for (int column = 0; column < kScreenColumns; ++column, cell += 2) {
    const uint32_t attribute = attributeKeys[cell[1]];
    const uint32_t character = characterKeys[cell[0]];
    keys[column] = attribute & kBlankKey ? kBlankKey : character | attribute;
  }
}

void ScreenFlush::Flush(const ScreenMemory& before, const ScreenMemory& after, TerminalState& state,
                        std::string& out) const {
  // The row of `before` the terminal shows at each row: the same one, or
  // another once rows are scrolled into place; kBlankRow for a row the
  // scroll left blank (its cells `blankKey`), kNewRow for one never shown.
  int shown[kMaxScreenRows];
  for (int row = 0; row < after.rows; ++row) shown[row] = row < before.rows ? row : kNewRow;
  uint32_t blankKey = kBlankKey;
  RowKeys old;
  // The keys of what the terminal shows at `row`; false when it shows the
  // row as it is to be.
  auto shownKeys = [&](int row) {
    const int source = shown[row];
    if (source >= 0) {
      if (before.blink == after.blink &&
          std::memcmp(before.bytes.data() + source * kRowBytes,
                      after.bytes.data() + row * kRowBytes, kRowBytes) == 0) {
        return false;
      }
      Keys(before, source, old);
    } else {
      std::fill(std::begin(old), std::end(old), source == kBlankRow ? blankKey : ~0u);
    }
    return true;
  };

  // A region set for a screen of another height is given up first.
  if (state.regionTop >= 0 && before.rows != after.rows) {
    SetRegion(0, after.rows - 1, after.rows, state, out);
  }
  int drawnFirst = -1;
  std::optional<Scroll> scroll = WeighScroll(FindRowMove(before, after), before, after, state);
  if (!scroll) scroll = WeighClear(before, after, state);
  if (scroll) {
    // The scroll switches to the look of the blank rows; a changed row
    // outside it where the cursor is, that starts in the current rendition,
    // is drawn before that (the status bar on a page move).
    const int row = state.row;
    if (state.renditionKnown && !(state.rendition == scroll->erased) && row >= 0 &&
        row < after.rows && (row < scroll->top || row > scroll->bottom) && shownKeys(row) &&
        StartsInRendition(old, after, row, state)) {
      DrawRow(old, after, row, state, out);
      drawnFirst = row;
    }
    ScrollRows(*scroll, after, shown, blankKey, state, out);
  }
  // The scrolled rows first, in the look the scroll left, then the rest
  // (the bars of a new page), so that the attributes switch back and forth
  // as seldom as they can.
  auto draw = [&](int row) {
    if (row == drawnFirst || !shownKeys(row)) return;
    RowKeys keys;
    Keys(after, row, keys);
    if (shown[row] >= 0) ShiftRow(old, keys, after, row, state, out);  // not a row of blanks
    DrawRow(old, keys, after, row, state, out);
  };
  const int first = scroll ? scroll->top : 0, last = scroll ? scroll->bottom : -1;
  for (int row = first; row <= last; ++row) draw(row);
  for (int row = 0; row < after.rows; ++row) {
    if (row < first || row > last) draw(row);
  }
  if (before.rows > after.rows) ClearRowsBelow(after, before.rows, state, out);
  PlaceCursor(after, state, out);
}

// About the bytes DrawRow sends to change a row of cells from `before` to
// `after` (160 bytes each): one for each changed cell, at most a short move
// for each run of unchanged cells between them, and one el for a changed
// tail of blanks.
int ScreenFlush::RowCost(const uint8_t* before, const uint8_t* after) const {
  CellBits changed = ChangedCells(before, after);
  if (changed == 0) return 0;
  int last = HighestCell(changed);
  int cost = 0;
  if (!caps_.clearToEndOfLine.empty()) {
    const int tail = BlankTail(after);  // kScreenColumns when the row ends in no blank
    if (tail <= last) {
      cost = static_cast<int>(caps_.clearToEndOfLine.size());
      changed &= CellsBefore(tail);
      if (changed == 0) return cost;
      last = HighestCell(changed);
    }
  }
  // Each changed cell, and each unchanged one between two changed cells
  // up to kShortMove into its run: the cells whose kShortMove left
  // neighbours are not all unchanged ones of the same run.
  const CellBits gaps = ~changed & CellsUpTo(last) & ~CellsUpTo(LowestCell(changed));
  CellBits deep = ~CellBits{0};
  for (int k = 1; k <= kShortMove; ++k) deep &= gaps << k;
  return cost + CellCount(changed) + CellCount(gaps & ~deep);
}

// Where rows of the screen moved (`move`), whether moving them into place
// with the terminal's line delete and insert costs fewer bytes than
// drawing the rows they span; the scroll when it does.
std::optional<ScreenFlush::Scroll> ScreenFlush::WeighScroll(const RowMove& move,
                                                            const ScreenMemory& before,
                                                            const ScreenMemory& after,
                                                            const TerminalState& state) const {
  const bool lines = caps_.insertLines.Present() && caps_.deleteLines.Present();
  if (move.Empty() || (!lines && !UsesRegions(after))) return {};
  Scroll scroll;
  scroll.move = move;
  scroll.count = move.shift > 0 ? move.shift : -move.shift;
  scroll.top = std::min(move.first, move.first + move.shift);
  scroll.bottom = std::max(move.last, move.last + move.shift);
  // The rows left blank: below the block when it moves up, above it when down.
  scroll.blankFirst = move.shift > 0 ? move.last + 1 : scroll.top;
  scroll.blankLast = scroll.blankFirst + scroll.count - 1;
  // Lines deleted at `deleteRow` and inserted at `insertRow`; nothing needs
  // to come back from below the screen's last row.
  scroll.deleteRow = move.shift > 0 ? scroll.top : scroll.bottom - scroll.count + 1;
  scroll.insertRow = move.shift > 0 ? scroll.bottom - scroll.count + 1 : scroll.top;
  return Weigh(scroll, before, after, state);
}

// Where no rows moved: whether the rows of one look, from the first that
// changed to the last, cost fewer bytes cleared by line delete and insert
// and then drawn on blank rows than drawn over what they show (a new page
// whose first line is not the old page's last, or the page again where a
// window over it closes). Rows of one look: their last cells alike once
// drawn, and before either alike too or not a blank (a window's frame). A
// page in new colours is drawn over the old one, so that its blanks are
// written as a repaint writes them.
std::optional<ScreenFlush::Scroll> ScreenFlush::WeighClear(const ScreenMemory& before,
                                                           const ScreenMemory& after,
                                                           const TerminalState& state) const {
  const bool lines = caps_.insertLines.Present() && caps_.deleteLines.Present();
  if (!lines && !UsesRegions(after)) return {};
  if (before.rows != after.rows || before.blink != after.blink) return {};
  auto changed = [&](int row) {
    return std::memcmp(before.bytes.data() + row * kRowBytes, after.bytes.data() + row * kRowBytes,
                       kRowBytes) != 0;
  };
  // The attribute of a row's last cell where it was the same or showed no
  // blank before; else none.
  auto tailAttribute = [&](int row) {
    const uint8_t* was = before.bytes.data() + row * kRowBytes + kRowBytes - 2;
    const uint8_t now = after.bytes[row * kRowBytes + kRowBytes - 1];
    return was[1] == now || !IsBlankCharacter(was[0]) ? now : -1;
  };
  int first = 0, last = -1, mostChanged = 0;
  for (int row = 0; row < after.rows;) {
    const int look = tailAttribute(row);
    int end = row + 1;
    while (end < after.rows && tailAttribute(end) == look) ++end;
    if (look < 0) {
      row = end;
      continue;
    }
    int from = -1, to = -1, changedRows = 0;
    for (int r = row; r < end; ++r) {
      if (!changed(r)) continue;
      if (from < 0) from = r;
      to = r;
      ++changedRows;
    }
    if (changedRows > mostChanged) first = from, last = to, mostChanged = changedRows;
    row = end;
  }
  if (mostChanged < 2) return {};
  Scroll scroll;
  scroll.count = last - first + 1;
  scroll.move = RowMove{first, first - 1, scroll.count};  // no block: every row cleared
  scroll.top = scroll.blankFirst = scroll.deleteRow = scroll.insertRow = first;
  scroll.bottom = scroll.blankLast = last;
  return Weigh(scroll, before, after, state);
}

// Whether the flush may set a scroll region for this screen: the terminal
// has csr and ind, is as tall as the screen and does not scroll when its
// last column is written (the region's bottom row would scroll it).
bool ScreenFlush::UsesRegions(const ScreenMemory& after) const {
  return caps_.scrollRegion.Present() && !caps_.scrollForward.empty() &&
         !caps_.wrapsAtLastColumn && terminalRows_ == after.rows;
}

// What moving the rows of `scroll` costs by deleting and inserting lines on
// the whole screen, about; kNoCapability where the terminal cannot.
int ScreenFlush::LinesCost(const Scroll& scroll, const ScreenMemory& after,
                           const TerminalState& state) const {
  if (!caps_.insertLines.Present() || !caps_.deleteLines.Present()) return kNoCapability;
  const int reset = state.regionTop >= 0 ? caps_.scrollRegion.Cost(0, after.rows - 1) : 0;
  return reset + caps_.deleteLines.Cost(scroll.count) + caps_.insertLines.Cost(scroll.count) +
         caps_.cursorAddress.Cost(scroll.deleteRow, 0) +
         caps_.cursorAddress.Cost(scroll.insertRow, 0);
}

// What scrolling the rows of `scroll` costs in a region of exactly its rows
// (set first where another or none is set), about, and how: ind at its
// bottom or ri at its top, once a row, or dl or il at its top where that is
// shorter. kNoCapability where the terminal cannot.
int ScreenFlush::RegionCost(Scroll& scroll, const ScreenMemory& after,
                            const TerminalState& state) const {
  if (!UsesRegions(after)) return kNoCapability;
  const bool set = state.regionTop == scroll.top && state.regionBottom == scroll.bottom;
  const int region = set ? 0 : caps_.scrollRegion.Cost(scroll.top, scroll.bottom);
  const bool up = scroll.move.shift > 0;
  const std::string& step = up ? caps_.scrollForward : caps_.scrollReverse;
  const int steps = step.empty() ? kNoCapability
                                 : static_cast<int>(step.size()) * scroll.count +
                                       caps_.cursorAddress.Cost(up ? scroll.bottom : scroll.top, 0);
  const int lines = (up ? caps_.deleteLines : caps_.insertLines).Cost(scroll.count) +
                    caps_.cursorAddress.Cost(scroll.top, 0);
  scroll.regionLines = lines < steps;
  return region + std::min(steps, lines);
}

// A scroll when it costs fewer bytes than drawing the rows it spans.
std::optional<ScreenFlush::Scroll> ScreenFlush::Weigh(Scroll scroll, const ScreenMemory& before,
                                                      const ScreenMemory& after,
                                                      const TerminalState& state) const {
  // The blank rows take the look of the first one's last cell where
  // erasing can give it, else the terminal's own colours.
  const uint8_t* now = after.bytes.data();
  const uint8_t* was = before.bytes.data();
  const uint8_t* tail = now + scroll.blankFirst * kRowBytes + (kScreenColumns - 1) * 2;
  const Look& tailLook = looks_[after.blink ? 1 : 0][tail[1]];
  const bool tailErases =
      !tailLook.rendition.invisible && glyphs_[tail[0]].IsBlank() && tailLook.erasable;
  scroll.blankKey = tailErases ? kBlankKey | tailLook.id : kBlankKey;
  scroll.erased = tailErases ? tailLook.rendition : Rendition{};
  // The blank rows as cells, for weighing: blanks like the tail's where
  // erasing gives them, else cells unlike any (all of them to be drawn).
  uint8_t blank[kRowBytes];
  for (int i = 0; i < kRowBytes; i += 2) {
    blank[i] = ' ';
    blank[i + 1] = tailErases ? tail[1] : static_cast<uint8_t>(~tail[1]);
  }

  const int lines = LinesCost(scroll, after, state);
  const int region = RegionCost(scroll, after, state);
  scroll.region = region < lines;
  int scrolled = std::min(lines, region);
  if (scrolled >= kNoCapability) return {};
  for (int row = scroll.blankFirst; row <= scroll.blankLast; ++row) {
    scrolled += RowCost(blank, now + row * kRowBytes);
  }
  // The rows drawn instead, counted only until they cost more.
  int drawn = 0;
  for (int row = scroll.top; row <= scroll.bottom && drawn <= scrolled; ++row) {
    drawn += RowCost(was + row * kRowBytes, now + row * kRowBytes);
  }
  // Where no rows moved up or down, some may have moved sideways and cost
  // less: counted row by row until drawing is found the cheaper.
  RowKeys shown, keys;
  const bool sideways = scroll.move.first > scroll.move.last;
  for (int row = scroll.top; sideways && row <= scroll.bottom && drawn > scrolled; ++row) {
    const int cost = RowCost(was + row * kRowBytes, now + row * kRowBytes);
    if (cost <= kShortMove) continue;
    Keys(before, row, shown);
    Keys(after, row, keys);
    const Shift shift = FindShift(shown, keys, after, row);
    if (shift.at >= 0 && shift.cost < cost) drawn -= cost - shift.cost;
  }
  if (scrolled >= drawn) return {};
  return scroll;
}

// Sets the scroll region to rows top..bottom; the whole screen's is no
// region. The cursor may be anywhere afterwards.
void ScreenFlush::SetRegion(int top, int bottom, int rows, TerminalState& state,
                            std::string& out) const {
  caps_.scrollRegion.Append(out, top, bottom);
  const bool whole = top == 0 && bottom == rows - 1;
  state.regionTop = whole ? -1 : top;
  state.regionBottom = whole ? -1 : bottom;
  state.row = state.column = -1;
}

std::string ScreenFlush::RegionReset(int rows) const {
  return caps_.scrollRegion.Expanded(0, rows - 1);
}

// Moves the rows of `scroll` into place; `shown` and `blankKey` then tell
// what each of those rows shows (see Flush).
void ScreenFlush::ScrollRows(const Scroll& scroll, const ScreenMemory& after, int shown[],
                             uint32_t& blankKey, TerminalState& state, std::string& out) const {
  // From the row's first column, where the lines go, the cursor stays put
  // (terminals that move it at all move it to that column).
  auto lines = [&](const ParamString& edit, int row) {
    MoveCursor(row, 0, after, state, out);
    SetRendition(scroll.erased, state, out);
    edit.Append(out, scroll.count);
  };
  const bool up = scroll.move.shift > 0;
  if (scroll.region) {
    if (state.regionTop != scroll.top || state.regionBottom != scroll.bottom) {
      SetRegion(scroll.top, scroll.bottom, after.rows, state, out);
    }
    if (scroll.regionLines) {
      lines(up ? caps_.deleteLines : caps_.insertLines, scroll.top);
    } else {
      // ind at the region's bottom row, ri at its top, from its first
      // column: each scrolls it by one and leaves the cursor where it is.
      MoveCursor(up ? scroll.bottom : scroll.top, 0, after, state, out);
      SetRendition(scroll.erased, state, out);
      for (int i = 0; i < scroll.count; ++i) out += up ? caps_.scrollForward : caps_.scrollReverse;
    }
  } else {
    if (state.regionTop >= 0) SetRegion(0, after.rows - 1, after.rows, state, out);
    const bool reachesBottom = scroll.bottom == after.rows - 1;
    if (up) {
      lines(caps_.deleteLines, scroll.deleteRow);
      if (!reachesBottom) lines(caps_.insertLines, scroll.insertRow);
    } else {
      if (!reachesBottom) lines(caps_.deleteLines, scroll.deleteRow);
      lines(caps_.insertLines, scroll.insertRow);
    }
  }
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const bool blank = row >= scroll.blankFirst && row <= scroll.blankLast;
    shown[row] = blank ? kBlankRow : row + scroll.move.shift;
  }
  blankKey = scroll.blankKey;
}

void ScreenFlush::Repaint(const ScreenMemory& after, TerminalState& state, std::string& out) const {
  if (state.regionTop >= 0) SetRegion(0, after.rows - 1, after.rows, state, out);
  state.renditionKnown = false;
  state.altCharset = -1;
  if (usesAlt_) out += caps_.enableAltCharset;
  SetRendition(Rendition{}, state, out);
  out += caps_.clearScreen;
  state.row = caps_.clearScreen.empty() ? -1 : 0;
  state.column = state.row;
  RowKeys cleared;
  for (uint32_t& key : cleared) key = caps_.clearScreen.empty() ? ~0u : kBlankKey;
  for (int row = 0; row < after.rows; ++row) DrawRow(cleared, after, row, state, out);
  PlaceCursor(after, state, out);
}

// Writes the cells of one row of `after` whose keys differ from `before`.
void ScreenFlush::DrawRow(const RowKeys& before, const ScreenMemory& after, int row,
                          TerminalState& state, std::string& out) const {
  RowKeys keys;
  Keys(after, row, keys);
  DrawRow(before, keys, after, row, state, out);
}

void ScreenFlush::DrawRow(const RowKeys& before, const RowKeys& keys, const ScreenMemory& after,
                          int row, TerminalState& state, std::string& out) const {
  const CellBits changed = KeysDiffer(keys, before);
  if (changed == 0) return;
  // The changed cells from a column on.
  auto changedFrom = [&](int column) { return changed & ~CellsBefore(column); };
  const int first = LowestCell(changed), last = HighestCell(changed);

  // The tail of like blanks, cleared with el from its first changed cell
  // when that is shorter than writing them.
  int end = last + 1;
  const int lastColumn = kScreenColumns - 1;
  if (!caps_.clearToEndOfLine.empty() && (keys[lastColumn] & kBlankKey) &&
      LookAt(after, row, lastColumn).erasable) {
    const CellBits unlike = ~KeysLike(keys, keys[lastColumn]) & CellsUpTo(lastColumn - 1);
    int tail = std::max(first, unlike ? HighestCell(unlike) + 1 : 0);
    if (tail <= last) tail = LowestCell(changedFrom(tail));
    if (tail <= last && static_cast<int>(caps_.clearToEndOfLine.size()) < last + 1 - tail) {
      end = tail;
    }
  }

  for (int column = first; column < end;) {
    if (state.row == row && state.column == column) {
      column = WriteStretch(before, keys, changed, after, row, column, end, state, out);
      if (column >= end) break;
    }
    if (keys[column] == before[column]) {
      const CellBits next = changedFrom(column);
      column = next ? LowestCell(next) : end;
      continue;
    }
    // The run of cells that look like this one, up to its last changed cell.
    int runEnd = column + 1, count = 1;
    while (runEnd < end && keys[runEnd] == keys[column]) {
      ++runEnd;
      if (keys[runEnd - 1] != before[runEnd - 1]) count = runEnd - column;
    }
    const Look& look = LookAt(after, row, column);
    const Glyph& glyph = GlyphAt(after, row, column);
    const bool blank = (keys[column] & kBlankKey) != 0;
    if (count > 1 && blank && look.erasesAlike && ErasesCheaper(count)) {
      MoveCursor(row, column, after, state, out);
      SetRendition(look.rendition, state, out);
      caps_.eraseChars.Append(out, count);
    } else if (count > 1 && glyph.length == 1 && RepeatsCheaper(count) &&
               !ScrollsWhenWritten(row, column + count - 1, after)) {
      WriteCell(row, column, after, state, out);
      caps_.repeatLast.Append(out, count);
      state.column += count - 1;
      if (state.column >= kScreenColumns) state.row = state.column = -1;
    } else {
      for (int c = column; c < column + count; ++c) WriteCell(row, c, after, state, out);
    }
    column += count;
  }

  if (end <= last) {
    MoveCursor(row, end, after, state, out);
    SetRendition(LookAt(after, row, end).rendition, state, out);
    out += caps_.clearToEndOfLine;
  }
}

// The cheapest shift of the row `after` shows at `row` over the cells
// `shown`; `at` is -1 where none costs less than drawing the row over.
ScreenFlush::Shift ScreenFlush::FindShift(const RowKeys& shown, const RowKeys& keys,
                                          const ScreenMemory& after, int row) const {
  Shift best;
  if (!caps_.deleteChars.Present() || !caps_.insertChars.Present()) return best;
  const CellBits changed = KeysDiffer(keys, shown);
  if (changed == 0) return best;
  const int first = LowestCell(changed);
  // A shift is tried only where a few characters past the first change
  // show what the terminal shows some columns away: a quick test that
  // passes over the rows of a new page, and over short rows, which cost
  // little to draw.
  // Two characters to find in what the terminal shows, `by` columns away.
  int probe = first + kMaxShift;
  while (probe < kScreenColumns - kMaxShift && (keys[probe] & kBlankKey)) ++probe;
  int second = probe + 7;
  while (second < kScreenColumns - kMaxShift && (keys[second] & kBlankKey)) ++second;
  if (second >= kScreenColumns - kMaxShift) return best;
  auto likely = [&](int by) {
    if (keys[probe] != shown[probe + by] || keys[second] != shown[second + by]) return false;
    int alike = 0, unlike = 0;
    for (int c = probe; c < kScreenColumns - kMaxShift; c += 5) {
      if (keys[c] & kBlankKey) continue;
      (keys[c] == shown[c + by] ? alike : unlike) += 1;
    }
    return alike >= 3 && alike > unlike;
  };
  best.cost = CellCount(changed);
  RowKeys moved;  // what the terminal shows past the edit: shown[c + by]
  for (int by = -kMaxShift; by <= kMaxShift; ++by) {
    const int count = by > 0 ? by : -by;
    if (by == 0 || !likely(by)) continue;
    const int edit = (by > 0 ? caps_.deleteChars : caps_.insertChars).Cost(count) + kShortMove;
    if (edit >= best.cost) continue;
    // The cells that no column `by` away gives are unlike any.
    const size_t kept = static_cast<size_t>(kScreenColumns - count) * sizeof shown[0];
    if (by > 0) {
      std::memcpy(moved, shown + count, kept);
      std::fill(moved + kScreenColumns - count, moved + kScreenColumns, ~0u);
    } else {
      std::fill(moved, moved + count, ~0u);
      std::memcpy(moved + count, shown, kept);
    }
    const CellBits movedDiffer = KeysDiffer(keys, moved);
    for (int at = first; at <= first + 2 && at < kScreenColumns - count; ++at) {
      // The cells that come in blank, at the row's end or at `at`: erased
      // in their look where they are to be blanks that erasing gives,
      // else left to be drawn over.
      const int from = by > 0 ? kScreenColumns - count : at;
      const Look& look = LookAt(after, row, from);
      bool erases = look.erasable && !look.rendition.invisible;
      for (int c = from; c < from + count && erases; ++c) {
        erases = (keys[c] & kBlankKey) && keys[c] == keys[from];
      }
      const CellBits comesIn = CellsBefore(from + count) & ~CellsBefore(from);
      const CellBits stays = by > 0 ? ~CellsBefore(at) & ~comesIn : ~CellsBefore(from + count);
      const CellBits differ = (changed & CellsBefore(at)) | (movedDiffer & stays & CellsUpTo(kScreenColumns - 1)) |
                              (erases ? 0 : comesIn);
      const int cost = edit + CellCount(differ);
      if (cost < best.cost) {
        best = {at, by, cost, erases ? keys[from] : ~0u, erases,
                erases ? look.rendition : Rendition{}};
      }
    }
  }
  return best;
}

// What a row of cells `shown` becomes by a shift at `at` by `by`: the cells
// from `at` on move `by` columns left (by > 0) or -by right, and those that
// come in show `blankKey`.
void ScreenFlush::ShiftKeys(RowKeys& shown, int at, int by, uint32_t blankKey) {
  const int count = by > 0 ? by : -by;
  const size_t moved = static_cast<size_t>(kScreenColumns - at - count) * sizeof shown[0];
  if (by > 0) {
    std::memmove(shown + at, shown + at + count, moved);
    std::fill(shown + kScreenColumns - count, shown + kScreenColumns, blankKey);
  } else {
    std::memmove(shown + at + count, shown + at, moved);
    std::fill(shown + at, shown + at + count, blankKey);
  }
}

// Shifts the row on the terminal where FindShift finds that cheaper, and
// `shown` with it.
void ScreenFlush::ShiftRow(RowKeys& shown, const RowKeys& keys, const ScreenMemory& after,
                           int row, TerminalState& state, std::string& out) const {
  const Shift shift = FindShift(shown, keys, after, row);
  if (shift.at < 0) return;
  MoveCursor(row, shift.at, after, state, out);
  if (shift.erases) SetRendition(shift.erased, state, out);
  (shift.by > 0 ? caps_.deleteChars : caps_.insertChars).Append(out, shift.by > 0 ? shift.by : -shift.by);
  ShiftKeys(shown, shift.at, shift.by, shift.blankKey);
}

// Whether the first cell of `row` that differs from `before` goes out in
// the terminal's current rendition.
bool ScreenFlush::StartsInRendition(const RowKeys& before, const ScreenMemory& after, int row,
                                    const TerminalState& state) const {
  RowKeys keys;
  Keys(after, row, keys);
  const CellBits changed = KeysDiffer(keys, before);
  return changed != 0 && LookAt(after, row, LowestCell(changed)).sent == state.rendition;
}

// Whether (row, column) is the bottom-right cell on a terminal that would
// scroll when it is written.
bool ScreenFlush::ScrollsWhenWritten(int row, int column, const ScreenMemory& after) const {
  return caps_.wrapsAtLastColumn && row == after.rows - 1 && column == kScreenColumns - 1;
}

// From the cursor at (row, column), writes the cells up to `end` that go
// out as one byte each in the terminal's current rendition and character
// set, crossing unchanged cells where that is shorter than any move, as
// long as no run of like cells (for rep or ech) starts; the last column is
// left to WriteCell. Returns the column where it stopped.
int ScreenFlush::WriteStretch(const RowKeys& before, const RowKeys& keys, CellBits rowChanged,
                              const ScreenMemory& after, int row, int column, int end,
                              TerminalState& state, std::string& out) const {
  if (!state.renditionKnown || (usesAlt_ && state.altCharset != 0)) return column;
  const uint8_t* cells = after.bytes.data() + row * kRowBytes;
  const Look* looks = looks_[after.blink ? 1 : 0];
  int plainAttribute = -1;         // an attribute found to show in the current rendition
  const int16_t* plain = nullptr;  // ... and the bytes its characters go out as
  // The one byte cell c goes out as, or -1 when it needs more or another rendition.
  auto plainByte = [&](int c) -> int {
    const uint8_t attribute = cells[c * 2 + 1];
    if (attribute != plainAttribute) {
      const Look& look = looks[attribute];
      if (!(look.sent == state.rendition)) return -1;
      plainAttribute = attribute;
      plain = look.rendition.invisible ? hiddenBytes_ : plainBytes_;
    }
    return plain[cells[c * 2]];
  };
  // Whether a run that ech or rep may send starts at c: it is left to
  // DrawRow. Shorter runs go out here, as DrawRow would send them too.
  auto runStarts = [&](int c) {
    int run = c + 1;
    while (run < end && run - c < minRun_ && keys[run] == keys[c]) ++run;
    return run - c >= minRun_;
  };
  // Cells go out one byte each: changed ones, and the unchanged ones
  // between them while a gap is shorter than any move. The stretch ends
  // after its last changed cell, before a run or a cell that needs more.
  const int stop = std::min(end, kScreenColumns - 1);
  char bytes[kScreenColumns];
  int reach = column;  // the cells before it go out
  // A row in one attribute that shows in the current rendition (a line of
  // text): its characters' bytes need no look at the attribute.
  const bool oneLook = OneAttribute(cells) && plainByte(column) >= 0;
  int from = column;  // where the cell-by-cell walk below starts
  if (oneLook && plain == plainBytes_ && asciiIsItself_ && column < stop) {
    // Printable ASCII in such a row goes out as it is: the walk's stops
    // found for all its cells at once. A stretch ends at the first long
    // gap or run; a character that is not printable ASCII is left to the walk.
    const CellBits range = CellsBefore(stop) & ~CellsBefore(column);
    const CellBits changed = rowChanged & range;
    const CellBits unchanged = ~changed & range;
    CellBits longGaps = unchanged;  // the first cells of gaps as long as a move
    for (int k = 1; k < shortestMove_; ++k) longGaps &= unchanged >> k;
    const CellBits other = ~PrintableCells(cells) & range;
    int stopAt = other ? LowestCell(other) : stop;
    bool ends = false;
    if (longGaps && LowestCell(longGaps) + shortestMove_ - 1 < stopAt) {
      stopAt = LowestCell(longGaps) + shortestMove_ - 1;
      ends = true;
    }
    const CellBits runs = changed & KeysRepeat(keys) & CellsBefore(stopAt);
    for (CellBits left = runs; left != 0; left &= left - 1) {
      if (runStarts(LowestCell(left))) {
        stopAt = LowestCell(left);
        ends = true;
        break;
      }
    }
    const CellBits written = changed & CellsBefore(stopAt);
    if (written) reach = HighestCell(written) + 1;
    CharactersOf(cells, column, stopAt, bytes);
    from = ends || stopAt >= stop ? stop : stopAt;
  }
  for (int c = from; c < stop; ++c) {
    const bool unchanged = keys[c] == before[c];
    if (unchanged ? c + 1 - reach >= shortestMove_ : keys[c + 1] == keys[c] && runStarts(c)) {
      break;
    }
    const int byte = oneLook ? plain[cells[c * 2]] : plainByte(c);
    if (byte < 0) break;
    bytes[c - column] = static_cast<char>(byte);
    if (!unchanged) reach = c + 1;
  }
  out.append(bytes, static_cast<size_t>(reach - column));
  state.column = reach;
  return reach;
}

// Moves to one cell and writes it.
void ScreenFlush::WriteCell(int row, int column, const ScreenMemory& after, TerminalState& state,
                            std::string& out) const {
  if (ScrollsWhenWritten(row, column, after)) return WriteBottomRight(row, after, state, out);
  if (state.row != row || state.column != column) MoveCursor(row, column, after, state, out);
  const uint8_t* cell = after.bytes.data() + row * kRowBytes + column * 2;
  const Look& look = looks_[after.blink ? 1 : 0][cell[1]];
  const Glyph& glyph = glyphs_[look.rendition.invisible ? kSpace : cell[0]];
  if (!state.renditionKnown || !(state.rendition == look.sent)) {
    SetRendition(look.rendition, state, out);
  }
  if (usesAlt_) SetCharset(glyph.alt, state, out);
  if (glyph.length == 1) {
    out.push_back(glyph.bytes[0]);
  } else {
    out.append(glyph.bytes, glyph.length);
  }
  // After the last column the terminal may be waiting to wrap: where the
  // cursor is depends on the terminal, so the next move is absolute.
  if (++state.column >= kScreenColumns) state.row = state.column = -1;
}

// The bottom-right cell of a terminal that scrolls when it is written: it
// is written one column to the left and pushed into place by inserting the
// cell before it there. A terminal that cannot insert keeps what it shows.
void ScreenFlush::WriteBottomRight(int row, const ScreenMemory& after, TerminalState& state,
                                   std::string& out) const {
  const bool insertMode = !caps_.enterInsertMode.empty() && !caps_.exitInsertMode.empty();
  if (caps_.insertCharacter.empty() && !insertMode) return;
  const int last = kScreenColumns - 1;
  for (int column : {last, last - 1}) {
    MoveCursor(row, last - 1, after, state, out);
    const Glyph& glyph = GlyphAt(after, row, column);
    SetRendition(LookAt(after, row, column).rendition, state, out);
    SetCharset(glyph.alt, state, out);
    if (column == last) {
      out.append(glyph.bytes, glyph.length);
    } else if (!caps_.insertCharacter.empty()) {
      out += caps_.insertCharacter;
      out.append(glyph.bytes, glyph.length);
      out += caps_.insertPadding;
    } else {
      out += caps_.enterInsertMode;
      out.append(glyph.bytes, glyph.length);
      out += caps_.insertPadding;
      out += caps_.exitInsertMode;
    }
    state.column = last;
  }
}

// Clears the rows below the screen's last one, up to `oldRows`.
void ScreenFlush::ClearRowsBelow(const ScreenMemory& after, int oldRows, TerminalState& state,
                                 std::string& out) const {
  MoveCursor(after.rows, 0, after, state, out);
  SetRendition(Rendition{}, state, out);
  if (!caps_.clearToEndOfScreen.empty()) {
    out += caps_.clearToEndOfScreen;
    return;
  }
  SetCharset(false, state, out);
  for (int row = after.rows; row < oldRows; ++row) {
    MoveCursor(row, 0, after, state, out);
    out.append(kScreenColumns, ' ');
    state.row = state.column = -1;
  }
}

// The bytes of writing again the cells of a row from `from` up to `to`, or
// kNoCapability when they do not all show in the terminal's current
// rendition and character set.
int ScreenFlush::RewriteCost(int row, int from, int to, const ScreenMemory& after,
                             const TerminalState& state) const {
  if (!state.renditionKnown || to - from > kMaxRewrite || row >= after.rows) return kNoCapability;
  const Rendition plain;
  int cost = 0;
  for (int c = from; c < to; ++c) {
    const Look& look = LookAt(after, row, c);
    const Glyph& glyph = GlyphAt(after, row, c);
    const bool same =
        look.rendition == state.rendition || (look.rendition.invisible && state.rendition == plain);
    if (!same || (usesAlt_ && glyph.alt != (state.altCharset == 1)) ||
        (usesAlt_ && state.altCharset < 0)) {
      return kNoCapability;
    }
    cost += glyph.length;
  }
  return cost;
}

// Writes again the cells of a row from `from` up to `to`.
void ScreenFlush::Rewrite(int row, int from, int to, const ScreenMemory& after,
                          std::string& out) const {
  for (int c = from; c < to; ++c) {
    const Glyph& glyph = GlyphAt(after, row, c);
    out.append(glyph.bytes, glyph.length);
  }
}

// Moves the terminal's cursor to (row, column), from 0, by the shortest of
// the moves the terminal offers: absolute, along the row or column, by
// single steps, from the line's start, or by writing again the few
// unchanged cells in between. Costs are counted, not built.
void ScreenFlush::MoveCursor(int row, int column, const ScreenMemory& after, TerminalState& state,
                             std::string& out) const {
  if (state.row == row && state.column == column) return;
  enum class Plan { Address, Home, Relative, Return, ReturnRewrite, Rewrite } plan = Plan::Address;
  // Writing again the cells between, along the row; a gap shorter than any
  // move is written again without weighing the moves.
  const int rewriteAlong = state.row == row && column > state.column
                               ? RewriteCost(row, state.column, column, after, state)
                               : kNoCapability;
  const bool shortGap = rewriteAlong < shortestMove_;
  if (shortGap) plan = Plan::Rewrite;
  int best = shortGap ? 0 : caps_.cursorAddress.Cost(row, column);
  if (!shortGap && row == 0 && column == 0 && !caps_.cursorHome.empty() &&
      static_cast<int>(caps_.cursorHome.size()) < best) {
    best = static_cast<int>(caps_.cursorHome.size());
    plan = Plan::Home;
  }
  Move down, across, fromStart;
  if (!shortGap && state.row >= 0 && state.column >= 0) {
    down = StepsAllowed(state.row, row, state)
               ? Along(state.row, row, caps_.cursorDown, caps_.cursorDownBy, caps_.cursorUp,
                       caps_.cursorUpBy, caps_.rowAddress)
               : Along(state.row, row, "", ParamString(), "", ParamString(), caps_.rowAddress);
    across = Along(state.column, column, caps_.cursorRight, caps_.cursorRightBy, caps_.cursorLeft,
                   caps_.cursorLeftBy, caps_.columnAddress);
    if (down.cost + across.cost < best) {
      best = down.cost + across.cost;
      plan = Plan::Relative;
    }
    if (!caps_.carriageReturn.empty() && column < state.column) {
      fromStart = Along(0, column, caps_.cursorRight, caps_.cursorRightBy, caps_.cursorLeft,
                        caps_.cursorLeftBy, caps_.columnAddress);
      const int cost = static_cast<int>(caps_.carriageReturn.size()) + down.cost + fromStart.cost;
      if (cost < best) {
        best = cost;
        plan = Plan::Return;
      }
      // ... or from the line's start by writing again the few cells before
      // the column (an indented line's blanks).
      const int rewrite = static_cast<int>(caps_.carriageReturn.size()) + down.cost +
                          RewriteCost(row, 0, column, after, state);
      if (column > 0 && rewrite < best) {
        best = rewrite;
        plan = Plan::ReturnRewrite;
      }
    }
    if (rewriteAlong < best) plan = Plan::Rewrite;
  }
  // Home, and down from there to a row's start (the text window's first
  // row), where that is shorter than every move above.
  Move fromHome;
  if (!shortGap && row > 0 && column == 0 && !caps_.cursorHome.empty() &&
      StepsAllowed(0, row, state)) {
    fromHome = Along(0, row, caps_.cursorDown, caps_.cursorDownBy, caps_.cursorUp, caps_.cursorUpBy,
                     caps_.rowAddress);
    if (static_cast<int>(caps_.cursorHome.size()) + fromHome.cost < best) {
      best = static_cast<int>(caps_.cursorHome.size()) + fromHome.cost;
      plan = Plan::Home;
    }
  }

  switch (plan) {
    case Plan::Address:
      caps_.cursorAddress.Append(out, row, column);
      break;
    case Plan::Home:
      out += caps_.cursorHome;
      Emit(fromHome, 0, row, caps_.cursorDown, caps_.cursorDownBy, caps_.cursorUp, caps_.cursorUpBy,
           caps_.rowAddress, out);
      break;
    case Plan::Relative:
    case Plan::Return: {
      const int fromColumn = plan == Plan::Return ? 0 : state.column;
      if (plan == Plan::Return) out += caps_.carriageReturn;
      Emit(down, state.row, row, caps_.cursorDown, caps_.cursorDownBy, caps_.cursorUp,
           caps_.cursorUpBy, caps_.rowAddress, out);
      Emit(plan == Plan::Return ? fromStart : across, fromColumn, column, caps_.cursorRight,
           caps_.cursorRightBy, caps_.cursorLeft, caps_.cursorLeftBy, caps_.columnAddress, out);
      break;
    }
    case Plan::ReturnRewrite:
      out += caps_.carriageReturn;
      Emit(down, state.row, row, caps_.cursorDown, caps_.cursorDownBy, caps_.cursorUp,
           caps_.cursorUpBy, caps_.rowAddress, out);
      Rewrite(row, 0, column, after, out);
      break;
    case Plan::Rewrite:
      Rewrite(row, state.column, column, after, out);
      break;
  }
  state.row = row;
  state.column = column;
}

// Whether the cursor may go from row `from` to row `to` by steps up or
// down: not across a margin of the scroll region from inside it, where
// those moves stop (and a line feed at the bottom one scrolls).
bool ScreenFlush::StepsAllowed(int from, int to, const TerminalState& state) const {
  if (state.regionTop < 0) return true;
  if (to > from) return !(from <= state.regionBottom && to > state.regionBottom);
  return !(from >= state.regionTop && to < state.regionTop);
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
  size_t joinable = std::string::npos;
  if (reset) {
    AppendAttribute(out, caps_.exitAttributeMode, joinable);
    now = Rendition{};
    if (usesAlt_) state.altCharset = sgr0ExitsAlt_ ? 0 : -1;
  }
  if (wanted.bold && !now.bold) AppendAttribute(out, caps_.enterBold, joinable);
  if (wanted.blink && !now.blink) AppendAttribute(out, caps_.enterBlink, joinable);
  if (wanted.underline && !now.underline) AppendAttribute(out, caps_.enterUnderline, joinable);
  if (wanted.reverse && !now.reverse) AppendAttribute(out, caps_.enterReverse, joinable);
  if (wanted.foreground >= 0 && wanted.foreground != now.foreground) {
    AppendAttribute(out, TerminalCaps::At(caps_.foreground, wanted.foreground), joinable);
  }
  if (wanted.background >= 0 && wanted.background != now.background) {
    AppendAttribute(out, TerminalCaps::At(caps_.background, wanted.background), joinable);
  }
  state.rendition = wanted;
  state.renditionKnown = true;
}

// Switches the alternate character set on or off where glyphs use it.
void ScreenFlush::SetCharset(bool alt, TerminalState& state, std::string& out) const {
  if (!usesAlt_ || state.altCharset == (alt ? 1 : 0)) return;
  out += alt ? caps_.enterAltCharset : caps_.exitAltCharset;
  state.altCharset = alt ? 1 : 0;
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
