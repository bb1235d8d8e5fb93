/*
 * Checks, byte for byte, what ScreenFlush sends when one screen replaces another, and how PC
 * attributes, colour counts and terminal types are turned into the inputs for that. Most flush
 * tests build a ScreenMemory, let a Terminal repaint it, change some cells and compare the result
 * of Show with an expected string. Terminal carries the shown screen and the TerminalState from
 * one Show to the next, so each expectation depends on where the previous step left the cursor and
 * the colours. Expected strings mix capabilities from the loaded entry with literal escape
 * sequences. The later tests call RenditionOf, ColourModelFor and LoadTerminalCaps directly.
 */
#include "platform/screen_flush.h"

#include <gtest/gtest.h>

#include "platform/terminal_caps.h"
#include "tests/platform/flush_test_support.h"

namespace tome {
namespace {

// Loads each type once per process and hands out a reference into the map. A std::map does not
// move its entries on insertion, so a Terminal may keep that reference while other types are
// loaded. A type that fails to load is reported once; its default entry is then cached and
// returned without a further failure.
const TerminalCaps& Caps(const std::string& type) {
  static std::map<std::string, TerminalCaps> loaded;
  auto it = loaded.find(type);
  if (it == loaded.end()) {
    std::string error;
    std::optional<TerminalCaps> caps = LoadTerminalCaps(type, error);
    if (!caps) ADD_FAILURE() << error;
    it = loaded.emplace(type, caps.value_or(TerminalCaps{})).first;
    it->second.utf8 = true;  // whatever the test's own locale
  }
  return it->second;
}

// Columns and rows count from 1. The text runs on along the row with no wrap or bounds check, so
// it must fit. Its size decides the length, so a NUL byte is a cell like the others if the caller
// builds the string with an explicit length.
void Put(ScreenMemory& screen, int column, int row, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    screen.Char(column + static_cast<int>(i), row) = static_cast<uint8_t>(text[i]);
    screen.Attr(column + static_cast<int>(i), row) = attribute;
  }
}

// A terminal that shows `shown`, as after a repaint of it.
struct Terminal {
  Terminal(const std::string& type, ColourModel model, const ScreenMemory& screen)
      : caps(Caps(type)), flush(caps, model), shown(screen) {
    // Only the bytes are thrown away. The repaint also updates state, and the first Show relies on
    // the cursor position and colours recorded there.
    std::string ignored;
    flush.Repaint(shown, state, ignored);
  }

  // The bytes that show `next`; the terminal shows it afterwards.
  std::string Show(const ScreenMemory& next) {
    std::string out;
    flush.Flush(shown, next, state, out);
    // The old screen is needed until Flush has compared it with the new one, so the copy comes
    // after the call.
    shown = next;
    return out;
  }

  // Takes positions counted from 1, as ScreenMemory does, while the capability's parameters count
  // from 0: Cup(5, 10) expands with 4 and 9 and gives ESC [5;10H.
  std::string Cup(int row, int column) const {
    return caps.cursorAddress.Expanded(row - 1, column - 1);
  }
  // The argument is an ANSI colour number, not the PC attribute's: PC light blue is 9, but ANSI
  // 12.
  std::string Fg(int ansi) const { return TerminalCaps::At(caps.foreground, ansi); }
  std::string Bg(int ansi) const { return TerminalCaps::At(caps.background, ansi); }

  // Declared before flush because members are initialised in declaration order, and flush is
  // constructed from caps.
  const TerminalCaps& caps;
  ScreenFlush flush;
  ScreenMemory shown;
  TerminalState state;
};

TEST(ScreenFlushTest, AnUnchangedScreenSendsNothing) {
  ScreenMemory screen = BlankScreen(0x1E);
  Put(screen, 1, 1, "Title", 0x70);
  screen.cursorHidden = false;
  screen.cursorColumn = 5;
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  EXPECT_EQ(terminal.Show(screen), "");
  // A second call shows that the first left nothing pending in the state.
  EXPECT_EQ(terminal.Show(screen), "");
}

TEST(ScreenFlushTest, OneChangedCellSendsAMoveItsColoursAndItsGlyph) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  // Attribute 1Eh has foreground 14, which is bright 6 and so ANSI 11, sent as 93. Its background
  // 1 is ANSI 4, sent as 44.
  Put(screen, 10, 5, "X", 0x1E);  // yellow on blue
  std::string out = terminal.Show(screen);
  // Both colours in one SGR sequence.
  EXPECT_EQ(out, terminal.Cup(5, 10) + "\x1b[93;44m" + "X");
  EXPECT_LT(out.size(), 32u);
}

TEST(ScreenFlushTest, AttributesAreSentOnlyWhenTheyChange) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  Put(screen, 1, 3, "Hello", 0x1E);
  // From the top left, where the repaint left the cursor, down to row 3.
  const TerminalCaps& caps = terminal.caps;
  EXPECT_EQ(terminal.Show(screen), caps.rowAddress.Expanded(2) + "\x1b[93;44m" + "Hello");
  Put(screen, 6, 3, "World", 0x1A);  // only the foreground differs
  // No move is expected: "Hello" ended in column 5, so the cursor already stands in column 6.
  EXPECT_EQ(terminal.Show(screen), terminal.Fg(10) + "World");
  // The cell already holds a W, so the attribute alone makes it count as changed. The cursor is
  // past "World" in column 11 and has to go back to column 6, which is 5 counted from 0.
  Put(screen, 6, 3, "W", 0x2A);  // only the background differs
  EXPECT_EQ(terminal.Show(screen), caps.columnAddress.Expanded(5) + terminal.Bg(2) + "W");
}

TEST(ScreenFlushTest, LosingBoldResetsAndSetsTheColoursAgain) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("linux", ColourModel::Colour8, screen);
  const TerminalCaps& caps = terminal.caps;
  Put(screen, 1, 2, "A", 0x0F);  // bright white: bold on 8 colours
  Put(screen, 2, 2, "B", 0x07);
  // The bold A needs no colours, since white on black is already current. Bold is dropped here by
  // the full reset, which also loses the colours, so 37;40 must follow although B has the same
  // colours as A.
  EXPECT_EQ(terminal.Show(screen), caps.rowAddress.Expanded(1) + caps.enterBold + "A" +
                                       caps.exitAttributeMode + "\x1b[37;40m" + "B");
}

TEST(ScreenFlushTest, GlyphsGoOutAsUtf8) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  // The length 7 is needed because the text contains a NUL, which would otherwise end it after
  // four characters. Bytes 00h and FFh both come out as spaces, and 7Fh as a printable glyph.
  Put(screen, 1, 4, std::string("\x01\xC9\xCD\xBB\x00\xFF\x7F", 7), 0x07);
  EXPECT_EQ(terminal.Show(screen),
            terminal.caps.rowAddress.Expanded(3) + "\u263A\u2554\u2550\u2557" + "  " + "\u2302");
}

TEST(ScreenFlushTest, BlanksOfEveryKindLookAlike) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  // Cells are compared by what they look like: 00h and FFh replace spaces in the same attribute,
  // so nothing is sent.
  Put(screen, 1, 1, std::string("\x00\xFF", 2), 0x07);
  EXPECT_EQ(terminal.Show(screen), "");
}

TEST(ScreenFlushTest, AShortGapIsCrossedByWritingItAgain) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  Put(screen, 10, 5, "X", 0x07);
  Put(screen, 12, 5, "Y", 0x07);
  // After X the cursor is in column 11. Writing the blank there costs one byte, where the column
  // address ESC [12G would cost five.
  EXPECT_EQ(terminal.Show(screen), terminal.Cup(5, 10) + "X Y");
}

TEST(ScreenFlushTest, MovesWithinARowAreRelative) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  Put(screen, 10, 5, "X", 0x07);
  Put(screen, 40, 5, "Z", 0x07);
  // From column 11 to column 40 there are 29 blanks, so the five-byte column address is shorter
  // than writing them again.
  EXPECT_EQ(terminal.Show(screen), terminal.Cup(5, 10) + "X" + "\x1b[40G" + "Z");
  Put(screen, 41, 6, "W", 0x07);  // one row down, same column
  // Writing Z in column 40 left the cursor in column 41, directly above W.
  EXPECT_EQ(terminal.Show(screen), terminal.caps.cursorDown + "W");
}

TEST(ScreenFlushTest, TheCursorIsShownWithItsShapeOrHidden) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  const TerminalCaps& caps = terminal.caps;
  screen.cursorHidden = false;
  screen.cursorColumn = 10;
  screen.cursorRow = 3;
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  EXPECT_EQ(terminal.Show(screen),
            terminal.Cup(3, 10) + TerminalCaps::At(caps.cursorStyle, 4) + caps.cursorNormal);
  screen.cursorColumn = 11;  // one cell on, over a blank in the current colours
  // The single space both redraws the blank and advances the cursor. Shape and visibility are
  // unchanged and are not sent again.
  EXPECT_EQ(terminal.Show(screen), " ");
  screen.cursorHidden = true;
  EXPECT_EQ(terminal.Show(screen), caps.cursorInvisible);
  EXPECT_EQ(terminal.Show(screen), "");
  screen.cursorHidden = false;
  screen.cursorStart = 0;  // a block
  EXPECT_EQ(terminal.Show(screen), TerminalCaps::At(caps.cursorStyle, 2) + caps.cursorNormal);
}

TEST(ScreenFlushTest, BlinkingOnOrOffRedrawsOnlyCellsWithBit7) {
  ScreenMemory screen = BlankScreen(0x07);
  // 9Fh has bit 7 set, foreground 15 and background 1. It is drawn by the constructor's repaint,
  // so the later output comes from the blink switch alone.
  Put(screen, 5, 2, "A", 0x9F);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  screen.blink = true;
  // Blinking white on blue now, where it was white on bright blue.
  EXPECT_EQ(terminal.Show(screen), terminal.Cup(2, 5) + "\x1b[5;97;44m" + "A");
  // Drawing A left the cursor in column 6, hence one step left. Blinking is ended by a reset, so
  // both colours are sent again with it.
  screen.blink = false;
  // sgr0 (ESC ( B ESC [ m) takes the new colours into its SGR sequence.
  EXPECT_EQ(terminal.Show(screen), terminal.caps.cursorLeft + "\x1b(B\x1b[0;97;104m" + "A");
}

TEST(ScreenFlushTest, ChangingTheRowCountDrawsOrClearsTheRows) {
  ScreenMemory screen = BlankScreen(0x07, 25);
  Terminal terminal("xterm-256color", ColourModel::Colour16, screen);
  screen.rows = 50;
  std::string grown = terminal.Show(screen);
  // Rows 26 to 50, each cleared in the colours of 07h; the repaint left the
  // cursor on row 25.
  std::string rows;
  for (int row = 26; row <= 50; ++row)
    rows += terminal.caps.cursorDown + terminal.caps.clearToEndOfLine;
  EXPECT_EQ(grown, rows);
  screen.rows = 25;
  std::string shrunk = terminal.Show(screen);
  // Parameter 25 addresses row 26, the first row no longer in use; the cursor is already in column
  // 1. The reset has to come before the clear, because this terminal erases in the current
  // background colour.
  EXPECT_EQ(shrunk, terminal.caps.rowAddress.Expanded(25) + terminal.caps.exitAttributeMode +
                        terminal.caps.clearToEndOfScreen);
}

TEST(ScreenFlushTest, MonochromeUsesBoldUnderlineAndReverseOnly) {
  ScreenMemory screen = BlankScreen(0x07);
  Terminal terminal("xterm-mono", ColourModel::Monochrome, screen);
  const TerminalCaps& caps = terminal.caps;
  Put(screen, 1, 1, "R", 0x70);
  Put(screen, 2, 1, "U", 0x01);
  Put(screen, 3, 1, "B", 0x0F);
  Put(screen, 4, 1, "I", 0x00);  // invisible: a blank like the one shown
  // The cursor is still at the top left, where the clear of the repaint left it.
  EXPECT_EQ(terminal.Show(screen), caps.enterReverse + "R" + "\x1b[0;4m" + "U" + "\x1b[0;1m" + "B");
}

TEST(ScreenFlushTest, RepaintClearsAndSkipsPlainBlanks) {
  ScreenMemory screen = BlankScreen(0x07);
  Put(screen, 3, 2, "ok", 0x07);
  const TerminalCaps& caps = Caps("xterm-mono");
  ScreenFlush flush(caps, ColourModel::Monochrome);
  TerminalState state;
  std::string out;
  // The clear puts the cursor at the top left, so "ok" at column 3 of row 2 is one step down and
  // two to the right. Blanks in the terminal's own colours already match the cleared screen and
  // are passed over.
  flush.Repaint(screen, state, out);
  EXPECT_EQ(out, caps.exitAttributeMode + caps.clearScreen + caps.cursorDown +
                     caps.cursorRightBy.Expanded(2) + "ok" + caps.cursorInvisible);
}

// Here blink is the screen-wide setting that decides how bit 7 of the attribute is read; it does
// not say that the cell blinks.
struct RenditionCase {
  uint8_t attribute;
  bool blink;
  ColourModel model;
  Rendition expected;
};

Rendition Colours(int foreground, int background) {
  Rendition r;
  r.foreground = static_cast<int8_t>(foreground);
  r.background = static_cast<int8_t>(background);
  return r;
}
// `r` with the given attributes switched on.
Rendition With(Rendition r, std::initializer_list<bool Rendition::*> attributes) {
  // The attributes are pointers to Rendition's bool members, so a table row can name those it
  // expects. r is a copy, and the caller's value stays as it was.
  for (bool Rendition::*attribute : attributes) r.*attribute = true;
  return r;
}
constexpr auto kBold = &Rendition::bold;
constexpr auto kBlink = &Rendition::blink;
constexpr auto kUnderline = &Rendition::underline;
constexpr auto kReverse = &Rendition::reverse;
constexpr auto kInvisible = &Rendition::invisible;

TEST(RenditionTest, AttributesBecomeTerminalRenditions) {
  using enum ColourModel;
  // Where eight colours would make text vanish, the half that was bright gives way in these rows.
  // 7Fh would be 7 on 7, and its foreground becomes 0; E6h would be 3 on 3, and its background
  // becomes 7. 11h is 4 on 4 in sixteen colours too, so it is left alone.
  const RenditionCase cases[] = {
      // PC colours to ANSI: blue 1 -> 4, red 4 -> 1, brown 6 -> 3, cyan 3 -> 6.
      {0x07, false, Colour16, Colours(7, 0)},
      {0x14, false, Colour16, Colours(1, 4)},
      {0x36, false, Colour16, Colours(3, 6)},
      {0x1E, false, Colour16, Colours(11, 4)},
      {0x08, false, Colour16, Colours(8, 0)},
      // Bit 7: a bright background while blinking is off, blinking while on.
      {0x9F, false, Colour16, Colours(15, 12)},
      {0x9F, true, Colour16, With(Colours(15, 4), {kBlink})},
      {0xC0, false, Colour16, Colours(0, 9)},
      // Eight colours: a bright foreground is bold, a bright background normal.
      {0x1E, false, Colour8, With(Colours(3, 4), {kBold})},
      // ... except where text would take its background's colour.
      {0x08, false, Colour8, Colours(7, 0)},
      {0x7F, false, Colour8, Colours(0, 7)},
      {0x80, false, Colour8, Colours(0, 7)},
      {0xE6, false, Colour8, Colours(3, 7)},
      {0x11, false, Colour8, Colours(4, 4)},  // alike on purpose: stays
      {0x9F, false, Colour8, With(Colours(7, 4), {kBold})},
      {0x9F, true, Colour8, With(Colours(7, 4), {kBold, kBlink})},
      // Monochrome, as a monochrome PC display shows it.
      {0x07, false, Monochrome, Rendition{}},
      {0x02, false, Monochrome, Rendition{}},
      {0x0F, false, Monochrome, With({}, {kBold})},
      {0x01, false, Monochrome, With({}, {kUnderline})},
      {0x09, false, Monochrome, With({}, {kBold, kUnderline})},
      {0x70, false, Monochrome, With({}, {kReverse})},
      {0x78, false, Monochrome, With({}, {kBold, kReverse})},
      {0xF0, true, Monochrome, With({}, {kReverse})},  // never blinks
      {0xF0, false, Monochrome, With({}, {kReverse})},
      {0x87, true, Monochrome, Rendition{}},
      {0x00, false, Monochrome, With({}, {kInvisible})},
      {0x08, false, Monochrome, With({}, {kInvisible})},
      {0x80, true, Monochrome, With({}, {kReverse})},  // black on dark grey
      {0x80, false, Monochrome, With({}, {kReverse})},
      {0x88, false, Monochrome, With({}, {kInvisible})},  // alike on purpose
  };
  for (const RenditionCase& c : cases) {
    // The attribute is cast to int for the message, because a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(RenditionOf(c.attribute, c.blink, c.model), c.expected)
        << std::hex << int(c.attribute) << (c.blink ? " blinking" : "");
  }
}

TEST(RenditionTest, TheColourModelFollowsTheTerminal) {
  EXPECT_EQ(ColourModelFor(256, false), ColourModel::Colour16);
  EXPECT_EQ(ColourModelFor(16, false), ColourModel::Colour16);
  EXPECT_EQ(ColourModelFor(8, false), ColourModel::Colour8);
  EXPECT_EQ(ColourModelFor(2, false), ColourModel::Monochrome);
  EXPECT_EQ(ColourModelFor(0, false), ColourModel::Monochrome);
  // The second argument overrides the colour count: even 256 colours give monochrome.
  EXPECT_EQ(ColourModelFor(256, true), ColourModel::Monochrome);
}

TEST(TerminalCapsTest, UnknownAndUnusableTerminalsAreRefused) {
  std::string error;
  EXPECT_FALSE(LoadTerminalCaps("no-such-terminal-type", error));
  EXPECT_NE(error.find("unknown terminal type \"no-such-terminal-type\""), std::string::npos);
  EXPECT_FALSE(LoadTerminalCaps("", error));
  EXPECT_NE(error.find("TERM"), std::string::npos);
  // Unlike the first name, "dumb" is a known type; it is refused for what it lacks.
  EXPECT_FALSE(LoadTerminalCaps("dumb", error));
  EXPECT_NE(error.find("cannot position the cursor"), std::string::npos);
}

TEST(TerminalCapsTest, EntriesAreReadWithTheirExtendedNames) {
  const TerminalCaps& caps = Caps("xterm-256color");
  EXPECT_EQ(caps.colours, 256);
  EXPECT_EQ(caps.cursorAddress.Expanded(4, 9), "\x1b[5;10H");
  EXPECT_EQ(TerminalCaps::At(caps.foreground, 12), "\x1b[94m");
  // Rows count from 0, so kCapsRows is the first one out of range, and the expansion is empty
  // rather than a wrong address.
  EXPECT_EQ(caps.cursorAddress.Expanded(kCapsRows, 0), "");
  // Compares the first entry of that name; a name that is absent gives false, so a missing key
  // fails the test just as a wrong sequence does.
  auto has = [&](const std::string& name, const std::string& sequence) {
    for (const auto& [n, s] : caps.keys) {
      if (n == name) return s == sequence;
    }
    return false;
  };
  EXPECT_TRUE(has("kLFT5", "\x1b[1;5D"));
  EXPECT_TRUE(has("kNXT5", "\x1b[6;5~"));
  EXPECT_TRUE(has("kf13", "\x1b[1;2P"));
  EXPECT_TRUE(has("kcuu1", "\x1bOA"));
}

}  // namespace
}  // namespace tome
