// The flush's bytes for each way it can clear, repeat and draw, on the
// terminal types that have (or lack) the capability.
#include <gtest/gtest.h>

#include "platform/screen_flush.h"
#include "platform/terminal_caps.h"
#include "tests/platform/flush_test_support.h"

namespace tome {
namespace {

TerminalCaps Caps(const std::string& type, bool utf8 = true) {
  std::string error;
  std::optional<TerminalCaps> caps = LoadTerminalCaps(type, error);
  if (!caps) ADD_FAILURE() << error;
  TerminalCaps loaded = caps.value_or(TerminalCaps{});
  loaded.utf8 = utf8;
  return loaded;
}

void Put(ScreenMemory& screen, int column, int row, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    screen.Char(column + static_cast<int>(i), row) = static_cast<uint8_t>(text[i]);
  }
}

TEST(FlushPathsTest, ALineTailIsClearedWithElWhereTheTerminalErasesInColour) {
  ScreenMemory before = BlankScreen(0x1E);
  Put(before, 1, 5, std::string(60, 'a'));
  ScreenMemory after = before;
  Put(after, 3, 5, std::string(58, ' '));  // "aa" and blanks to the end
  const TerminalCaps xterm = Caps("xterm-256color");
  EXPECT_EQ(FlushBytes(xterm, ColourModel::Colour16, before, after),
            xterm.cursorAddress.Expanded(4, 2) + xterm.clearToEndOfLine);
  // screen has el but no bce: the blue blanks are written out.
  const TerminalCaps screen = Caps("screen");
  const std::string plain = FlushBytes(screen, ColourModel::Colour8, before, after);
  EXPECT_EQ(plain.find(screen.clearToEndOfLine), std::string::npos);
  EXPECT_NE(plain.find(std::string(58, ' ')), std::string::npos);
  // In the terminal's own colours el serves everywhere.
  EXPECT_EQ(FlushBytes(screen, ColourModel::Monochrome, before, after),
            screen.cursorAddress.Expanded(4, 2) + screen.clearToEndOfLine);
}

TEST(FlushPathsTest, RunsOfOneCharacterUseRepAndPlainBlanksEch) {
  ScreenMemory before = BlankScreen(0x1E);
  Put(before, 1, 2, std::string(79, 'a'));
  ScreenMemory after = before;
  Put(after, 11, 2, std::string(40, ' '));
  Put(after, 61, 2, std::string(12, '-'));
  const TerminalCaps xterm = Caps("xterm-256color");
  EXPECT_EQ(FlushBytes(xterm, ColourModel::Colour16, before, after),
            xterm.cursorAddress.Expanded(1, 10) + " " + xterm.repeatLast.Expanded(40) +
                xterm.columnAddress.Expanded(60) + "-" + xterm.repeatLast.Expanded(12));
  // Blanks with nothing but the terminal's own colours are erased.
  ScreenMemory text = BlankScreen(0x07);
  Put(text, 1, 2, std::string(79, 'a'));
  ScreenMemory gap = text;
  Put(gap, 31, 2, std::string(20, ' '));
  EXPECT_EQ(FlushBytes(xterm, ColourModel::Monochrome, text, gap),
            xterm.columnAddress.Expanded(30) + xterm.eraseChars.Expanded(20));  // on row 2 already
  // linux has neither rep nor (for blanks in colour) an erase that keeps
  // the text colour; vt100 neither: the blanks and bars are written.
  for (const char* type : {"linux", "vt100"}) {
    const std::string out = FlushBytes(Caps(type), ColourModel::Colour8, before, after);
    EXPECT_NE(out.find(std::string(40, ' ')), std::string::npos) << type;
    EXPECT_NE(out.find(std::string(12, '-')), std::string::npos) << type;
  }
}

TEST(FlushPathsTest, RepRepeatsOnlyOneByteGlyphs) {
  ScreenMemory before = BlankScreen(0x07);
  ScreenMemory after = before;
  Put(after, 1, 3, std::string(20, '\xC4'));  // a line of 20 horizontal bars
  const TerminalCaps xterm = Caps("xterm-256color");
  std::string line;
  for (int i = 0; i < 20; ++i) line += "\u2500";
  EXPECT_NE(FlushBytes(xterm, ColourModel::Colour16, before, after).find(line), std::string::npos);
  // Outside UTF-8 the bar is one byte of the alternate set, and repeats.
  const TerminalCaps ascii = Caps("xterm-256color", false);
  EXPECT_NE(FlushBytes(ascii, ColourModel::Colour16, before, after)
                .find(ascii.enterAltCharset + "q" + ascii.repeatLast.Expanded(20)),
            std::string::npos);
}

TEST(FlushPathsTest, OutsideUtf8GraphicsUseTheAlternateSetAndTheRestAscii) {
  ScreenMemory before = BlankScreen(0x07);
  ScreenMemory after = before;
  Put(after, 1, 1, "\xC9\xCD\xBB \x82t\x82 \x01");  // a frame's corner, "été", a face
  const TerminalCaps screen = Caps("screen", false);
  ScreenFlush flush(screen, ColourModel::Colour8);
  TerminalState state;
  std::string out;
  flush.Repaint(after, state, out);
  EXPECT_EQ(out.rfind(screen.enableAltCharset, 0), 0u);  // the graphics set made ready first
  EXPECT_NE(out.find(screen.enterAltCharset + "lqk" + screen.exitAltCharset + " ete o"),
            std::string::npos);
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(FlushPathsTest, UnchangedRowsSendNothing) {
  ScreenMemory before = BlankScreen(0x1E);
  for (int row = 1; row <= 25; ++row) Put(before, 1, row, "row text of the same length");
  ScreenMemory after = before;
  Put(after, 1, 13, "X");
  const TerminalCaps xterm = Caps("xterm-256color");
  // From the end of row 25, where the repaint left the cursor.
  EXPECT_EQ(FlushBytes(xterm, ColourModel::Colour16, before, after),
            xterm.carriageReturn + xterm.rowAddress.Expanded(12) + "X");
}

TEST(TerminalCapsTest, PaddingIsAppliedAndNeverSentAsText) {
  // vt100 asks for delays ("$<2>" and more); it has xon, so none are needed.
  const TerminalCaps vt100 = Caps("vt100");
  for (const std::string* s : {&vt100.clearScreen, &vt100.exitAttributeMode, &vt100.cursorRight,
                               &vt100.clearToEndOfLine, &vt100.enterBold}) {
    EXPECT_EQ(s->find("$<"), std::string::npos) << *s;
  }
  EXPECT_EQ(vt100.cursorAddress.Expanded(4, 9), "\x1b[5;10H");
  EXPECT_EQ(vt100.clearScreen, "\x1b[H\x1b[J");
}

TEST(TerminalCapsTest, CursorCapabilitiesCostWhatTheyWrite) {
  const TerminalCaps xterm = Caps("xterm-256color");
  struct Case {
    const ParamString& capability;
    int p1, p2;
    const char* expected;
  };
  const Case cases[] = {
      {xterm.cursorAddress, 0, 0, "\x1b[1;1H"}, {xterm.cursorAddress, 49, 79, "\x1b[50;80H"},
      {xterm.columnAddress, 9, 0, "\x1b[10G"},  {xterm.rowAddress, 24, 0, "\x1b[25d"},
      {xterm.cursorRightBy, 80, 0, "\x1b[80C"}, {xterm.eraseChars, 7, 0, "\x1b[7X"},
      {xterm.repeatLast, 2, 0, "\x1b[1b"},      {xterm.repeatLast, 80, 0, "\x1b[79b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.capability.Expanded(c.p1, c.p2), c.expected);
    EXPECT_EQ(c.capability.Cost(c.p1, c.p2), static_cast<int>(std::string(c.expected).size()));
  }
  EXPECT_EQ(xterm.cursorAddress.Cost(50, 0), kNoCapability);  // past the prepared rows
  EXPECT_FALSE(Caps("screen").eraseChars.Present());
  EXPECT_FALSE(Caps("linux").repeatLast.Present());
}

TEST(RenditionTest, OnEightColoursTextNeverTakesItsBackgroundsColour) {
  for (int blink = 0; blink < 2; ++blink) {
    for (int attribute = 0; attribute < 256; ++attribute) {
      const Rendition sixteen =
          RenditionOf(static_cast<uint8_t>(attribute), blink, ColourModel::Colour16);
      const Rendition eight =
          RenditionOf(static_cast<uint8_t>(attribute), blink, ColourModel::Colour8);
      EXPECT_LT(eight.foreground, 8);
      EXPECT_LT(eight.background, 8);
      if (sixteen.foreground != sixteen.background) {
        EXPECT_NE(eight.foreground, eight.background) << std::hex << attribute;
      }
    }
  }
}

TEST(RenditionTest, MonochromeNeverBlinks) {
  for (int blink = 0; blink < 2; ++blink) {
    for (int attribute = 0; attribute < 256; ++attribute) {
      EXPECT_FALSE(
          RenditionOf(static_cast<uint8_t>(attribute), blink, ColourModel::Monochrome).blink);
    }
  }
}

}  // namespace
}  // namespace tome
