// The flush: the bytes that turn what the terminal shows into what screen
// memory holds.
//
// It compares the screen the terminal shows (`before`) with screen memory
// (`after`) and writes only the cells that changed, with the cheapest cursor
// move to each run of them and only the attribute changes that are needed,
// then puts the cursor where screen memory has it, shown or hidden. Cells
// are code page 437 and go out as UTF-8 glyphs. Attribute bytes are decoded
// here and nowhere else:
//   - colour: PC colour n becomes ANSI colour kAnsiOfPc[n & 7] (+8 when
//     bright). Bit 7 is a bright background while blinking is off, and blinks
//     while it is on. With only 8 colours a bright foreground is shown bold
//     and a bright background as its normal colour.
//   - monochrome: attributes are shown as a monochrome PC display shows
//     them: 00h (and 08h, 80h, 88h) invisible, 70h reverse, 01h underline,
//     bit 3 bold, bit 7 blinking while blinking is on; all else normal.
// Everything the flush sends comes from the terminal's capabilities.
#pragma once

#include <cstdint>
#include <string>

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
  int cursorShown = -1;  // 1 shown, 0 hidden, -1 unknown
  int cursorStyle = -1;  // the Ss style last sent; -1 none or unknown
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

 private:
  struct Glyph {
    char bytes[4];
    uint8_t length;
    bool IsBlank() const { return length == 1 && bytes[0] == ' '; }
  };

  void DrawCells(const ScreenMemory* before, const ScreenMemory& after, TerminalState& state,
                 std::string& out) const;
  void MoveCursor(int row, int column, const ScreenMemory& after, TerminalState& state,
                  std::string& out) const;
  void SetRendition(const Rendition& wanted, TerminalState& state, std::string& out) const;
  void PlaceCursor(const ScreenMemory& after, TerminalState& state, std::string& out) const;
  const Rendition& RenditionAt(const ScreenMemory& screen, int row, int column) const;
  const Glyph& GlyphAt(const ScreenMemory& screen, int row, int column) const;
  uint32_t LookAt(const ScreenMemory& screen, int row, int column) const;

  const TerminalCaps& caps_;
  Rendition renditions_[2][256];  // [blink][attribute]
  uint16_t looks_[2][256];        // [blink][attribute]: the first that looks the same
  Glyph glyphs_[256];
};

}  // namespace tome
