// The flush: the bytes that turn what the terminal shows into what screen
// memory holds.
//
// It compares the screen the terminal shows (`before`) with screen memory
// (`after`) and writes only the cells that changed, with the cheapest cursor
// move to each run of them and only the attribute changes that are needed,
// then puts the cursor where screen memory has it, shown or hidden. Rows
// that did not change are passed over; a block of rows that moved up or
// down (a page or a line on) is moved with the terminal's line delete and
// insert (dl, il) where that is shorter than drawing it again; a line's
// tail of blanks is cleared with el, runs of blanks with ech and runs of one
// character with rep where the terminal has them and they are shorter (el and ech only where the
// blanks' background is the terminal's own, or the terminal erases with the
// current background, bce). On a terminal that wraps as soon as its last
// column is written (am without xenl) the bottom-right cell would scroll
// the screen: it is put in place by inserting, or left as it is.
//
// Cells are code page 437 and go out as UTF-8 glyphs, or, where the locale
// is not UTF-8, as the terminal's alternate character set for line and
// block graphics and the nearest ASCII for the rest. Attribute bytes are
// decoded here and nowhere else:
//   - colour: PC colour n becomes ANSI colour kAnsiOfPc[n & 7] (+8 when
//     bright). Bit 7 is a bright background while blinking is off, and blinks
//     while it is on. With only 8 colours a bright foreground is shown bold
//     and a bright background as its normal colour; where that would give
//     the text its own background's colour, the bright one becomes white (or
//     black on white), so text stays readable.
//   - monochrome: attributes are shown as a monochrome PC display shows
//     them: 00h (and 08h, 88h) invisible, 70h reverse, 01h underline,
//     bit 3 bold; all else normal. Bit 7 never blinks: a reader who asked
//     for no colour gets no blinking either. It reads as it does while
//     blinking is off, a bright background: so 80h (black on dark grey)
//     shows reversed, and the bars of a scheme that uses it stay readable.
// Everything the flush sends comes from the terminal's capabilities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cell_bits.h"
#include "platform/row_moves.h"
#include "platform/screen_memory.h"
#include "platform/terminal_caps.h"

namespace tome {

enum class ColourModel { Monochrome, Colour8, Colour16 };

// The colour model a terminal with `colours` colours gets: monochrome below
// 8 or when colour is refused (NO_COLOR set), then 8 or 16 colours.
ColourModel ColourModelFor(int colours, bool colourRefused);

// How one attribute byte looks on the terminal.
struct Rendition {
  int8_t foreground = -1;  // ANSI colour 0..15; -1 the terminal's own
  int8_t background = -1;
  bool bold = false, blink = false, underline = false, reverse = false;
  bool invisible = false;  // the cell shows as a blank, whatever its character
  bool operator==(const Rendition&) const = default;
};

Rendition RenditionOf(uint8_t attribute, bool blink, ColourModel model);

// What the terminal is known to be showing apart from the cells. Anything
// marked unknown is sent afresh by the next flush.
struct TerminalState {
  int row = -1, column = -1;    // cursor, from 0; -1: unknown
  bool renditionKnown = false;  // `rendition` is what the terminal uses now
  Rendition rendition;
  int altCharset = -1;   // 1 the alternate character set is on, 0 off, -1 unknown
  int cursorShown = -1;  // 1 shown, 0 hidden, -1 unknown
  int cursorStyle = -1;  // the Ss style last sent; -1 none or unknown
  // The scroll region the flush set (csr), rows from 0; -1 none: the
  // terminal scrolls its whole screen, as it does when it is taken.
  int regionTop = -1, regionBottom = -1;
};

class ScreenFlush {
 public:
  ScreenFlush(const TerminalCaps& caps, ColourModel model);

  // Appends to `out` the bytes that change the terminal from showing
  // `before` to showing `after`, and updates `state` to match.
  void Flush(const ScreenMemory& before, const ScreenMemory& after, TerminalState& state,
             std::string& out) const;

  // Clears the terminal and draws every cell of `after`.
  void Repaint(const ScreenMemory& after, TerminalState& state, std::string& out) const;

  // The terminal's own height. A scroll region is used only while the
  // screen is exactly that tall (so that the whole screen is one the
  // region can be reset to) and only where csr and ind are known; 0, as
  // at first, uses none.
  void SetTerminalRows(int rows) { terminalRows_ = rows; }
  // The bytes that give the terminal of `rows` rows its whole screen to
  // scroll again, after a region was set.
  std::string RegionReset(int rows) const;

 private:
  struct Glyph {
    char bytes[4];
    uint8_t length;
    bool alt;  // sent in the alternate character set
    bool IsBlank() const { return length == 1 && bytes[0] == ' ' && !alt; }
  };
  // How cells of one attribute byte show: the rendition, a number for each
  // look (the same for attributes that show alike), and whether a blank of
  // it can be made by erasing.
  struct Look {
    Rendition rendition;  // invisible: shown as a plain blank
    uint16_t id = 0;
    // el gives a blank that shows as this one (erased cells take only the
    // background, and only with bce unless it is the terminal's own).
    bool erasable = false;
    // ... and one that has no other attribute either, not even a colour for
    // text, so a terminal that reports cells reports it as written.
    bool erasesAlike = false;
    Rendition sent;  // what the terminal is switched to for it
  };
  // One row's cells as numbers: equal exactly when two cells look the same.
  using RowKeys = uint32_t[kScreenColumns];

  void Keys(const ScreenMemory& screen, int row, RowKeys& keys) const;
  int RowCost(const uint8_t* before, const uint8_t* after) const;
  // Rows moved into place by deleting and inserting `count` lines, or by
  // scrolling them in a scroll region of rows top..bottom.
  struct Scroll {
    RowMove move;
    int count = 0;
    bool region = false;       // in the region, by ind or ri (or by dl or il at its top)
    bool regionLines = false;  // ... by dl or il
    int top = 0, bottom = 0;            // the rows it changes
    int blankFirst = 0, blankLast = 0;  // the rows it leaves blank
    int deleteRow = 0, insertRow = 0;   // where the lines go and come
    uint32_t blankKey = 0;              // the key of the blank rows' cells
    Rendition erased;                   // the look the blank rows are erased in
  };
  std::optional<Scroll> WeighScroll(const RowMove& move, const ScreenMemory& before,
                                    const ScreenMemory& after, const TerminalState& state) const;
  std::optional<Scroll> WeighClear(const ScreenMemory& before, const ScreenMemory& after,
                                   const TerminalState& state) const;
  std::optional<Scroll> Weigh(Scroll scroll, const ScreenMemory& before, const ScreenMemory& after,
                              const TerminalState& state) const;
  int LinesCost(const Scroll& scroll, const ScreenMemory& after, const TerminalState& state) const;
  int RegionCost(Scroll& scroll, const ScreenMemory& after, const TerminalState& state) const;
  bool UsesRegions(const ScreenMemory& after) const;
  void SetRegion(int top, int bottom, int rows, TerminalState& state, std::string& out) const;
  bool StepsAllowed(int from, int to, const TerminalState& state) const;
  void ScrollRows(const Scroll& scroll, const ScreenMemory& after, int shown[], uint32_t& blankKey,
                  TerminalState& state, std::string& out) const;
  bool StartsInRendition(const RowKeys& before, const ScreenMemory& after, int row,
                         const TerminalState& state) const;
  // A row whose cells moved sideways (the text shifted by a column or a
  // few) is moved on the terminal with dch or ich where that leaves fewer
  // cells to write than drawing it over: `by` characters deleted (by > 0)
  // or -by blanks inserted at column `at`, from the first that changed.
  // The blanks that come in are erased in the look they are to have where
  // erasing gives it (`erases`, `erased`), else drawn over.
  struct Shift {
    int at = -1, by = 0;
    int cost = 0;           // cells left to write, and the edit
    uint32_t blankKey = 0;  // what the cells that come in show
    bool erases = false;
    Rendition erased;
  };
  // `keys`: the keys of the row of `after` (Keys), found once for every use.
  Shift FindShift(const RowKeys& shown, const RowKeys& keys, const ScreenMemory& after,
                  int row) const;
  static void ShiftKeys(RowKeys& shown, int at, int by, uint32_t blankKey);
  void ShiftRow(RowKeys& shown, const RowKeys& keys, const ScreenMemory& after, int row,
                TerminalState& state, std::string& out) const;
  void DrawRow(const RowKeys& before, const ScreenMemory& after, int row, TerminalState& state,
               std::string& out) const;
  void DrawRow(const RowKeys& before, const RowKeys& keys, const ScreenMemory& after, int row,
               TerminalState& state, std::string& out) const;
  void ClearRowsBelow(const ScreenMemory& after, int oldRows, TerminalState& state,
                      std::string& out) const;
  void MoveCursor(int row, int column, const ScreenMemory& after, TerminalState& state,
                  std::string& out) const;
  int RewriteCost(int row, int from, int to, const ScreenMemory& after,
                  const TerminalState& state) const;
  void Rewrite(int row, int from, int to, const ScreenMemory& after, std::string& out) const;
  void SetRendition(const Rendition& wanted, TerminalState& state, std::string& out) const;
  void SetCharset(bool alt, TerminalState& state, std::string& out) const;
  // `rowChanged`: the columns where `keys` differ from `before`.
  int WriteStretch(const RowKeys& before, const RowKeys& keys, CellBits rowChanged,
                   const ScreenMemory& after, int row, int column, int end, TerminalState& state,
                   std::string& out) const;
  void WriteCell(int row, int column, const ScreenMemory& after, TerminalState& state,
                 std::string& out) const;
  bool ScrollsWhenWritten(int row, int column, const ScreenMemory& after) const;
  // Whether ech (and a move past the blanks), or rep after the first cell,
  // sends a run of `count` like cells in fewer bytes than writing them.
  bool ErasesCheaper(int count) const;
  bool RepeatsCheaper(int count) const;
  void WriteBottomRight(int row, const ScreenMemory& after, TerminalState& state,
                        std::string& out) const;
  void PlaceCursor(const ScreenMemory& after, TerminalState& state, std::string& out) const;
  const Look& LookAt(const ScreenMemory& screen, int row, int column) const;
  const Glyph& GlyphAt(const ScreenMemory& screen, int row, int column) const;

  const TerminalCaps& caps_;
  Look looks_[2][256];  // [blink][attribute]
  Glyph glyphs_[256];
  // The parts of a cell's key (see Keys): kBlankKey for an invisible
  // attribute, else its look's id; and kBlankKey for a blank character,
  // else the character in bits 16 to 23.
  uint32_t attributeKeys_[2][256];
  uint32_t characterKeys_[256];
  // The one byte each character goes out as in the normal character set;
  // -1 for one that needs more bytes or the alternate set.
  int16_t plainBytes_[256];
  int16_t hiddenBytes_[256];    // the same for an invisible attribute: every character a blank
  bool plainBlanks_ = false;    // 00h, 20h and FFh, and only they, show as blanks (TextKeys)
  bool asciiIsItself_ = false;  // printable ASCII goes out as it is
  bool usesAlt_ = false;        // some glyph goes out in the alternate character set
  bool sgr0ExitsAlt_ = false;   // sgr0 also leaves the alternate character set
  int shortestMove_ = 0;        // bytes of the shortest move forward along a row
  int minRun_ = 0;              // the shortest run that ErasesCheaper or RepeatsCheaper takes
  int terminalRows_ = 0;        // SetTerminalRows
};

}  // namespace tome
