/*
 * Draws single book lines and the whole text window onto a fake screen and compares the resulting
 * cells, both characters and attributes. A table of one-line books covers tabs, phrases, margins,
 * horizontal shift and the two edge marks, while the separate tests cover emphasis, marked lines,
 * picture cells, scrolling and malformed data. Book settings go into the builder before Start, and
 * view settings such as hShift or topLine go into v after it, because Start builds the image and
 * replaces v. The draw call then fills the row that Row and AttrAt read back.
 */
#include "viewer/renderer.h"

#include <gtest/gtest.h>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/navigation.h"

namespace tome {
namespace {

// One byte, as the screen stores it, so a mark counts as one column when an expected row is built
// or compared.
const std::string kCont = "\xAF";   // continuation mark
const std::string kShift = "\xAE";  // shift mark

std::string A(int n) {
  return std::string(n, 'a');
}
std::string Blanks(int n) {
  return std::string(n, ' ');
}

struct LineCase {
  const char* name;
  std::string stored;  // the line's stored bytes
  int margin;
  int hShift;
  std::string shown;  // the row as drawn (padded to 80)
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

// The table's tabs fit a fixed width of eight columns: after 72 characters a tab ends exactly at
// column 80 and brings no mark, while after 76 it would reach 84, so the mark replaces the blank
// in column 80. The shift counts columns after margin and expansion: with margin 10 and shift 4,
// six blanks remain before "abc", and the shift mark covers the first.
class DrawLineCases : public ViewerFixture, public ::testing::WithParamInterface<LineCase> {};

// Phrase 151 is " the" (four characters) in the builder's table.
const LineCase kLineCases[] = {
    {"TabAt73FillsToColumn80", A(72) + "\t", 0, 0, A(72) + Blanks(8)},
    {"TabAt77DrawsFourBlanks", A(76) + "\tbc", 0, 0, A(76) + Blanks(3) + kCont},
    // The continuation mark stands wherever anything that takes a column is
    // left undrawn past column 80, and only then.
    {"EightyCharactersNoMark", A(80), 0, 0, A(80)},
    {"EightyOneCharactersMark", A(81), 0, 0, A(79) + kCont},
    {"EightyTwoCharactersMark", A(82), 0, 0, A(79) + kCont},
    {"TabAt73ThenOneCharacterMark", A(72) + "\tb", 0, 0, A(72) + Blanks(7) + kCont},
    {"TabAcrossColumn80Mark", A(76) + "\t", 0, 0, A(76) + Blanks(3) + kCont},
    {"TabsAt81Mark", A(80) + "\t\tx", 0, 0, A(79) + kCont},
    {"PhraseCutAtColumn80Mark", A(77) + "\x97", 0, 0, A(77) + " t" + kCont},
    {"PhraseEndingAtColumn80NoMark", A(76) + "\x97", 0, 0, A(76) + " the"},
    {"PhrasesOnlyPast80Mark", A(80) + "\x97\x97", 0, 0, A(79) + kCont},
    {"PhraseAndOneCharacterPast80Mark", A(80) + "\x97" + "x", 0, 0, A(79) + kCont},
    {"HiddenAndStyleCodesPast80NoMark",
     A(80) + "\x1F\x06"
             "\x1F\x05",
     0, 0, A(80)},
    {"ShiftedLineStillMarked", A(90), 0, 9, kShift + A(78) + kCont},
    {"ShiftEightOverTwoTabs", "\t\tText", 0, 8, kShift + Blanks(7) + "Text"},
    {"ShiftEightPlain", "abcdefghijklmn", 0, 8, kShift + "jklmn"},
    {"ShiftBeyondLine", "abc", 0, 20, kShift},
    {"ShiftInsideMargin", "abc", 10, 4, kShift + Blanks(5) + "abc"},
    {"ScreenOnlyWithMargin", "-C-Hello", 4, 0, Blanks(4) + "Hello"},
    {"LinkWithMargin", "[X:calc]Press X", 4, 0, Blanks(4) + "Press X"},
    {"LinkWithoutCloseHidesLine", "[X:calc", 0, 0, ""},
    {"FormFeedBlankHiddenNothing",
     "a\x0C"
     "b\x1F"
     "c",
     0, 0, "a bc"},
    {"LiteralLineShowsBytes", "\x01\x97\x98", 0, 0, "\x97\x98"},
    {"PhraseAfterShiftIsBlank", "ab\x97zz", 0, 3, kShift + Blanks(2) + "zz"},
    {"EmptyLineIsMarginOnly", "", 3, 0, ""},
};

TEST_P(DrawLineCases, DrawsTheRow) {
  const LineCase& c = GetParam();
  BookBuilder b;
  b.image.SetByte(offset::kLeftMargin, static_cast<uint8_t>(c.margin));
  b.Line(c.stored);
  Start(b);
  v->hShift = static_cast<uint8_t>(c.hShift);
  DrawLine(*v, 1, 5);
  // Padding the expected text to 80 columns means that leftovers to the right of a short line fail
  // the test too.
  EXPECT_EQ(Row(5), Padded(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Renderer, DrawLineCases, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RendererTest : public ViewerFixture {};

TEST_F(RendererTest, EmphasisCarriesIntoFillAndMarks) {
  BookBuilder b;
  // The literals are split because a hex escape takes in all hex digits that follow it, so the
  // "cd" would become part of the code. The code 06h takes no column, which leaves 84 characters
  // for 80 columns.
  b.Line(
      "ab\x06"
      "cd" +
      A(80));
  b.Line("x\x10y");
  Start(b);
  DrawLine(*v, 1, 3);
  EXPECT_EQ(AttrAt(2, 3), v->textAttr);
  EXPECT_EQ(AttrAt(3, 3), v->emph1Attr);
  EXPECT_EQ(Row(3).substr(79), kCont);
  EXPECT_EQ(AttrAt(80, 3), v->emph1Attr);  // the continuation mark

  v->hShift = 1;
  DrawLine(*v, 1, 3);
  // A shift of one drops "a" and puts the mark over "b". The mark is expected in emphasis 1
  // although "b" itself comes before the switch.
  EXPECT_EQ(Row(3).substr(0, 2), kShift + "c");
  EXPECT_EQ(AttrAt(1, 3), v->emph1Attr);  // the shift mark

  v->hShift = 0;
  DrawLine(*v, 2, 3);
  EXPECT_EQ(AttrAt(2, 3), v->emph2Attr);
  EXPECT_EQ(AttrAt(80, 3), v->emph2Attr);  // the blank fill
}

TEST_F(RendererTest, StyleCodesSwitchEachEmphasisOnAndOff) {
  BookBuilder b;
  b.Line(
      "a\x06"
      "b\x05"
      "c\x10"
      "d\x11"
      "e\x03"
      "f\x04"
      "g");
  Start(b);
  DrawLine(*v, 1, 2);
  EXPECT_EQ(Row(2), Padded("abcdefg"));
  // The six codes take no columns, so the letter in column n pairs with entry n - 1.
  const uint8_t expected[] = {v->textAttr, v->emph1Attr, v->textAttr, v->emph2Attr,
                              v->textAttr, v->emph3Attr, v->textAttr};
  for (int column = 1; column <= 7; ++column) EXPECT_EQ(AttrAt(column, 2), expected[column - 1]);
}

// The line combines a margin, an emphasis code, a tab, a shift and an overflow, so text, blanks
// and both edge marks must all give way to markAttr.
TEST_F(RendererTest, MarkedLineIsAllInMarkAttr) {
  BookBuilder b;
  b.image.SetByte(offset::kLeftMargin, 2);
  b.Line(
      "a\x06"
      "b\tc" +
      A(90));
  Start(b);
  v->marking = 1;
  v->markFirst = v->markLast = 1;
  v->hShift = 1;
  DrawLine(*v, 1, 4);
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttrAt(column, 4), v->markAttr) << column;
  EXPECT_EQ(Row(4).substr(0, 1), kShift);
  EXPECT_EQ(Row(4).substr(79), kCont);
}

// After the lead byte 1Bh come triples of attribute, character and count; after a zero lead byte
// come pairs of character and count, drawn in textAttr. Strings holding zero bytes are built with
// an explicit length, because the constructor without one stops at the first zero.
TEST_F(RendererTest, PictureCellsInTheirOwnAttributes) {
  BookBuilder b;
  // Coloured cells: 100 X in 1Eh (cut at column 80), then 5 Y never drawn.
  b.Line(std::string("\x1B\x1E"
                     "X") +
         char(100) +
         "\x4F"
         "Y\x05");
  // Plain cells in textAttr; a count written as an escape triple (13).
  b.Line(std::string("\x00", 1) + "A" +
         std::string("\x00\x00"
                     "3",
                     3) +
         "B\x02");
  Start(b);
  DrawLine(*v, 1, 2);
  // The last cell is an X as well: a picture line cut at column 80 gets no continuation mark,
  // unlike text.
  EXPECT_EQ(Row(2), std::string(80, 'X'));
  EXPECT_EQ(AttrAt(1, 2), 0x1E);
  EXPECT_EQ(AttrAt(80, 2), 0x1E);

  DrawLine(*v, 2, 3);
  EXPECT_EQ(Row(3), Padded(std::string(13, 'A') + "BB"));
  EXPECT_EQ(AttrAt(1, 3), v->textAttr);
}

// The run of ten A loses eight to the shift and one more to the mark, so a single A stands in
// column 2 and the five B fill columns 3 to 7.
TEST_F(RendererTest, PictureShiftedKeepsTheRestOfTheRun) {
  BookBuilder b;
  b.Line(
      std::string("\x1B\x1E"
                  "A\x0A\x2F"
                  "B\x05"));
  Start(b);
  v->hShift = 8;
  DrawLine(*v, 1, 2);
  EXPECT_EQ(Row(2), Padded(kShift + "ABBBBB"));
  EXPECT_EQ(AttrAt(2, 2), 0x1E);
  EXPECT_EQ(AttrAt(3, 2), 0x2F);
  EXPECT_EQ(AttrAt(1, 2), v->textAttr);   // the shift mark in the base attribute
  EXPECT_EQ(AttrAt(20, 2), v->textAttr);  // the fill
}

TEST_F(RendererTest, LineAboveLineCountIsBlank) {
  BookBuilder b;
  b.Line("only");
  b.pictureLines.push_back(
      std::string("\x1B\x1E"
                  "P\x03"));
  Start(b);
  v->hShift = 4;
  DrawLine(*v, 2, 6);
  EXPECT_EQ(Row(6), Blanks(80));  // no shift mark either
  EXPECT_EQ(AttrAt(1, 6), v->textAttr);

  v->hShift = 0;
  v->pictureMenuDrawing = 1;
  DrawLine(*v, 2, 6);
  EXPECT_EQ(Row(6), Padded("PPP"));
}

TEST_F(RendererTest, LineInBlockB) {
  BookBuilder b;
  b.Line("first").Line("second");
  b.splitLine = 1;
  Start(b);
  DrawLine(*v, 2, 2);
  EXPECT_EQ(Row(2), Padded("second"));
}

TEST_F(RendererTest, WindowShowsTopLineOnwardAndScrolls) {
  BookBuilder b = NumberedBook(30);
  Start(b);
  v->topLine = 5;
  DrawTextWindow(*v);
  EXPECT_EQ(Row(2), Padded("Line 5"));
  EXPECT_EQ(Row(24), Padded("Line 27"));

  const std::string bar = Row(25);
  ScrollDownOneLine(*v);
  EXPECT_EQ(v->topLine, 6);
  EXPECT_EQ(Row(2), Padded("Line 6"));
  EXPECT_EQ(Row(24), Padded("Line 28"));
  EXPECT_EQ(Row(25), bar);

  // Down is the way the text moves here, the reverse of ScrollDownOneLine, which moves the text
  // up. Row 2 is left blank.
  ScrollTextWindow(*v, ScrollDirection::Down);
  EXPECT_EQ(Row(2), Blanks(80));
  EXPECT_EQ(AttrAt(1, 2), v->textAttr);
  EXPECT_EQ(Row(3), Padded("Line 6"));
  EXPECT_EQ(Row(25), bar);
  EXPECT_EQ(screen.windowY1, 1);  // the console window is the whole screen again
  EXPECT_EQ(screen.windowY2, 25);
}

TEST_F(RendererTest, ScrollDownStopsAtTheLastLine) {
  BookBuilder b = NumberedBook(30);
  Start(b);
  // With 23 rows, 30 - 23 + 1 = 8 is the highest topLine that still fills the window.
  v->topLine = 8;  // line 30 on the bottom row
  DrawTextWindow(*v);
  const std::string before = Row(24);
  ScrollDownOneLine(*v);
  EXPECT_EQ(v->topLine, 8);
  EXPECT_EQ(Row(24), before);
}

TEST_F(RendererTest, MalformedLinesStayInsideTheBlock) {
  BookBuilder b;
  b.Line("x");
  Start(b);
  // The last line of block A has no carriage return; a picture cell is cut short.
  for (uint32_t i = 0; i < kBlockSize; ++i) image->bytes[kBlockAOffset + i] = 'z';
  // This goes into the built image, past the builder, to start the line three bytes before the
  // block ends. Drawing must stop after those three bytes.
  image->SetWord(offset::LineOffset(1), static_cast<uint16_t>(kBlockSize - 3));
  DrawLine(*v, 1, 2);
  EXPECT_EQ(Row(2), Padded("zzz"));
  image->bytes[kBlockAOffset + kBlockSize - 3] = 27;  // a picture cell cut short
  DrawLine(*v, 1, 2);
  EXPECT_EQ(Row(2), Blanks(80));
  // Two bytes after the lead byte are one short of a triple, so no cell is drawn, and nothing
  // spills into the next row either.
  EXPECT_EQ(Row(3), Blanks(80));
}

}  // namespace
}  // namespace tome
