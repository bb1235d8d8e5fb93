/*
 * Checks how stored lines of a book image turn into plain text and picture cells. Tests that need
 * a book collect lines in a BookBuilder, build the image and read it through a LineReader, then
 * compare both the returned text or position and the fields left in the reader. The reader keeps
 * the line kind, the chosen block and the last cell from call to call, so the order of calls
 * within a test is part of what it checks. The tests at the end cover helpers that need no image.
 */
#include "book/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/book_builder.h"

namespace tome {
namespace {

using std::string;

// Takes the bytes one by one so that zeros are kept; a string made from a plain literal would end
// at the first zero.
string Bytes(std::initializer_list<int> values) {
  string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The reader points into `image` and copies none of its blocks, so the image must outlive it; the
// tests therefore keep the built image in a local of their own. ExtractLine gives "" for lines
// above lineCount, so the count is set before reading.
LineReader ReaderFor(const BookImage& image) {
  LineReader r;
  SetBook(r, image);
  r.lineCount = image.LineCount();
  r.textAttr = 0x07;
  SelectBlock(r, 1);
  return r;
}

// One stored line, the phrase-coding flag, and what ExtractLine gives.
struct LineCase {
  // Becomes part of the test's name, so it may hold only letters and digits and must differ from
  // the other cases.
  const char* name;
  // Without the ending carriage return, which the built image has after each line.
  string stored;
  bool phraseCoding;
  string plain;  // mode 0
  string coded;  // mode 1
  // The flags expected after decoding. The defaults fit an ordinary text line, so only picture and
  // literal cases set them.
  bool escPicture = false, nulPicture = false, literalLine = false;
};

// Two groups of cases meet the cap of 255 differently. A tab after 250 characters has room for 5
// of its 8 blanks, and the phrase " will " after 252 leaves " wi". In pictures, a value may be
// stored as 0, 0 and a digit: "1" to "5" read as 9, 10, 13, 26 and 27, and "7" as 0. So
// EscapedValues, after its leading 0, holds character 26 with count 9, shown as nine blanks, then
// 'Q' with count 10.
std::vector<LineCase> LineCases() {
  const string longText(300, 'x');
  return {
      {"Empty", "", true, "", ""},
      {"PlainText", "Hello, world", true, "Hello, world", "Hello, world"},
      {"TabThenLetters", "\tabc", true, "        abc", "        abc"},
      {"TabInside", "a\tb", true, "a        b", "a        b"},
      {"PhraseCodes", Bytes({'I', 127, 'g', 'o', 132, 'e', 'n', 'd'}), true, "I will go the end",
       "I will go the end"},
      {"PhraseAtLineStart", Bytes({151, 213}), true, " thes ", " thes "},
      {"HighBytesWithoutPhraseCoding", Bytes({'a', 127, 200, 254}), false,
       Bytes({'a', 127, 200, 254}), Bytes({'a', 127, 200, 254})},
      {"Byte255IsNoPhrase", Bytes({'a', 255, 'b'}), true, Bytes({'a', 255, 'b'}),
       Bytes({'a', 255, 'b'})},
      {"LiteralLine", Bytes({1, 127, 196, 205}), true, Bytes({127, 196, 205}),
       Bytes({127, 196, 205}), false, false, true},
      {"LiteralLineWithTab", Bytes({1, 9, 'x'}), true, "        x", "        x", false, false,
       true},
      {"Byte1WithoutPhraseCoding", Bytes({1, 'a'}), false, Bytes({1, 'a'}), Bytes({1, 'a'})},
      {"Byte1InsideLine", Bytes({'a', 1, 'b'}), true, Bytes({'a', 1, 'b'}), Bytes({'a', 1, 'b'})},
      {"StyleCodes", Bytes({'a', 6, 'b', 5, ' ', 16, 'c', 17, 3, 'd', 4}), true, "ab cd",
       Bytes({'a', 6, 'b', 5, ' ', 16, 'c', 17, 3, 'd', 4})},
      {"HiddenCharAndFormFeedKept", Bytes({'a', 0x1F, 12, 'b'}), true, Bytes({'a', 0x1F, 12, 'b'}),
       Bytes({'a', 0x1F, 12, 'b'})},
      {"ControlBytesInsideLine", Bytes({'a', 0, 27, 2, 'b'}), true, Bytes({'a', 0, 27, 2, 'b'}),
       Bytes({'a', 0, 27, 2, 'b'})},
      {"ScreenOnlyMarkerKept", "-C-secret", true, "-C-secret", "-C-secret"},
      {"LinkPrefixKept", "[XW:prog.exe]Run it", true, "[XW:prog.exe]Run it", "[XW:prog.exe]Run it"},
      {"CappedAt255", longText, true, string(255, 'x'), string(255, 'x')},
      {"TabCutByCap", string(250, 'x') + "\t", true, string(250, 'x') + "     ",
       string(250, 'x') + "     "},
      {"PhraseCutByCap", string(252, 'x') + Bytes({127}), true, string(252, 'x') + " wi",
       string(252, 'x') + " wi"},
      {"StyleCodesCountTowardsCapInMode1", Bytes({6}) + string(255, 'y'), true, string(255, 'y'),
       Bytes({6}) + string(254, 'y')},
      // Coloured picture: attribute, character, count.
      {"ColouredCells", Bytes({27, 0x1E, 'A', 3, 0x70, 'B', 2}), true, "AAABB", "AAABB", true},
      {"ControlCharacterCellGivesBlanks", Bytes({27, 0x1E, 1, 4, 0x1E, 'z', 1}), true, "    z",
       "    z", true},
      {"CountZeroGivesNothing", Bytes({27, 0x1E, 'A', 0, 0x1E, 'B', 1}), true, "B", "B", true},
      {"EscapedCount", Bytes({27, 0x1E, 'A', 0, 0, '3'}), true, string(13, 'A'), string(13, 'A'),
       true},
      {"EscapedValues", Bytes({0, 0, 0, '4', 0, 0, '1', 'Q', 0, 0, '2'}), true,
       string(9, ' ') + string(10, 'Q'), string(9, ' ') + string(10, 'Q'), false, true},
      {"EscapeOtherDigitIsZero", Bytes({0, 'A', 0, 0, '7', 'B', 2}), true, "BB", "BB", false, true},
      {"ZeroThenByteIsPlainZero", Bytes({0, 0, 65, 'C', 1}), true, string(65, ' ') + "C",
       string(65, ' ') + "C", false, true},
      {"PictureTextCappedAt255", Bytes({0, 'p', 200, 'q', 100}), true,
       string(200, 'p') + string(55, 'q'), string(200, 'p') + string(55, 'q'), false, true},
      {"PictureStyleBytesAreCharacters", Bytes({0, 6, 2, 'a', 1}), true, "  a", "  a", false, true},
      // The picture kind is read after a literal marker, where the renderer reads it.
      {"LiteralMarkerThenPictureKind", Bytes({1, 27, 7, 'A', 2}), true, "AA", "AA", true, false,
       true},
  };
}

class StoredLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(StoredLineTest, GivesPlainTextAndFlags) {
  const LineCase& c = GetParam();
  BookBuilder b;
  b.image.SetByte(offset::kPhraseCoding, c.phraseCoding ? 1 : 0);
  // The neighbours show a wrong start or a missed end: a decoder that ran past the carriage return
  // would add "after" to the result.
  b.Line("before").Line(c.stored).Line("after");
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);

  EXPECT_EQ(ExtractLine(r, 2, false), c.plain);
  EXPECT_EQ(r.escPicture, c.escPicture);
  EXPECT_EQ(r.nulPicture, c.nulPicture);
  EXPECT_EQ(r.isPicture, c.escPicture || c.nulPicture);
  EXPECT_EQ(r.literalLine, c.literalLine);
  // The second pass uses the same reader and keeps the style codes; the line kind must come out
  // the same in both modes.
  EXPECT_EQ(ExtractLine(r, 2, true), c.coded);
  EXPECT_EQ(r.isPicture, c.escPicture || c.nulPicture);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredLineTest, testing::ValuesIn(LineCases()),
                         [](const testing::TestParamInfo<LineCase>& info) {
                           return string(info.param.name);
                         });

TEST(ExtractLineTest, LinesOutsideTheBookAreEmptyAndNoPicture) {
  BookBuilder b;
  b.Line(Bytes({27, 7, 'A', 3}));
  b.pictureLines.push_back(Bytes({27, 7, 'M', 80}));
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);

  EXPECT_EQ(ExtractLine(r, 1, false), "AAA");
  EXPECT_TRUE(r.isPicture);
  EXPECT_EQ(ExtractLine(r, 2, false), "");  // the menu picture is past lineCount
  EXPECT_FALSE(r.isPicture);
  EXPECT_EQ(ExtractLine(r, 0, false), "");
  EXPECT_EQ(ExtractLine(r, 65535, true), "");

  r.lineCount = 65535;  // even when the caller lets every line through
  EXPECT_EQ(ExtractLine(r, 2, false), string(80, 'M'));
  EXPECT_EQ(ExtractLine(r, 0, false), "");
  EXPECT_EQ(ExtractLine(r, kLinesMax + 1, false), "");
}

TEST(ExtractLineTest, BufferOverloadReusesTheCallersString) {
  BookBuilder b;
  b.Line(string(200, 'a')).Line("b");
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);
  string text = "old contents";
  ExtractLine(r, 1, false, text);
  EXPECT_EQ(text, string(200, 'a'));
  ExtractLine(r, 2, false, text);
  EXPECT_EQ(text, "b");
  ExtractLine(r, 3, false, text);
  EXPECT_EQ(text, "");
}

TEST(SelectBlockTest, SplitLineIsTheLastLineOfBlockA) {
  BookBuilder b;
  for (const char* s : {"one", "two", "three", "four"}) b.Line(s);
  b.splitLine = 2;
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);

  EXPECT_EQ(LineStart(r, 2), 4u);
  EXPECT_EQ(r.lineBlock, image.blockA());
  EXPECT_EQ(LineStart(r, 3), 0u);
  EXPECT_EQ(r.lineBlock, image.blockB());
  EXPECT_EQ(ExtractLine(r, 1, false), "one");
  EXPECT_EQ(ExtractLine(r, 2, false), "two");
  EXPECT_EQ(ExtractLine(r, 3, false), "three");
  EXPECT_EQ(ExtractLine(r, 4, false), "four");
  // The choice stays until the next call.
  SelectBlock(r, 1);
  EXPECT_EQ(r.lineBlock, image.blockA());
  // At reads from the selected block: offset 0 is the 'o' of "one" in block A, but would be the
  // 't' of "three" in block B.
  EXPECT_EQ(r.At(0), 'o');
}

// What the reader gives for the cells of one picture line.
struct Cell {
  // Kept as int so that a failure message prints numbers rather than raw characters. `bytes` is
  // the stored size, not the width on screen.
  int attr, chr, count, bytes;
};

// Gives the cells of a one-line book. `textAttr` shows up only in lines that start with 0, whose
// cells store no attribute; cells after a leading 27 bring their own.
std::vector<Cell> ReadCells(const string& stored, uint8_t textAttr = 0x07) {
  BookBuilder b;
  b.Line(stored);
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);
  r.textAttr = textAttr;
  uint32_t pos = OpenLine(r, 1);
  std::vector<Cell> cells;
  // A read does not step over the carriage return, not even when the cell is cut short, so the
  // loop ends exactly on it.
  while (r.At(pos) != kCR) {
    const uint32_t before = pos;
    ReadPictureCell(r, pos);
    // The size reported must equal the distance moved, 3 for a coloured cell without triples.
    EXPECT_EQ(pos - before, r.cellBytes);
    cells.push_back({r.cellAttr, r.cellChar, r.cellCount, r.cellBytes});
  }
  return cells;
}

bool operator==(const Cell& a, const Cell& b) {
  return a.attr == b.attr && a.chr == b.chr && a.count == b.count && a.bytes == b.bytes;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Cell.
void PrintTo(const Cell& c, std::ostream* os) {
  *os << "{attr " << c.attr << ", char " << c.chr << ", count " << c.count << ", bytes " << c.bytes
      << "}";
}

TEST(ReadPictureCellTest, PlainAndEscapedValues) {
  using Cells = std::vector<Cell>;
  EXPECT_EQ(ReadCells(Bytes({27, 0x1E, 'A', 3})), (Cells{{0x1E, 'A', 3, 3}}));
  // Count stored as a triple: 4 bytes in a plain picture line, 5 in a coloured one.
  EXPECT_EQ(ReadCells(Bytes({0, 'A', 0, 0, '3'}), 0x17), (Cells{{0x17, 'A', 13, 4}}));
  EXPECT_EQ(ReadCells(Bytes({27, 0x1E, 'A', 0, 0, '3'})), (Cells{{0x1E, 'A', 13, 5}}));
  // Every value a triple: 9 bytes.
  EXPECT_EQ(ReadCells(Bytes({27, 0, 0, '5', 0, 0, '2', 0, 0, '1'})), (Cells{{27, 10, 9, 9}}));
  // Only the attribute is a triple: 26 in 3 bytes, then one byte each for 'x' and the count, 5 in
  // all.
  EXPECT_EQ(ReadCells(Bytes({27, 0, 0, '4', 'x', 1})), (Cells{{26, 'x', 1, 5}}));
  // 0, 0, "7" is 0 in 3 bytes; 0 then 65 is 0 in 1 byte and 65 is the next value.
  EXPECT_EQ(ReadCells(Bytes({0, 'A', 0, 0, '7', 'B', 2})), (Cells{{7, 'A', 0, 4}, {7, 'B', 2, 2}}));
  EXPECT_EQ(ReadCells(Bytes({0, 0, 65, 'C', 1})), (Cells{{7, 0, 65, 2}, {7, 'C', 1, 2}}));
  // Plain 9, 10, 26 and 27 read as themselves.
  EXPECT_EQ(ReadCells(Bytes({27, 27, 9, 10, 26, 'a', 1})),
            (Cells{{27, 9, 10, 3}, {26, 'a', 1, 3}}));
}

TEST(ReadPictureCellTest, StopsAtTheCarriageReturn) {
  BookBuilder b;
  b.Line(Bytes({27, 0x1E, 'A', 3}));
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);
  uint32_t pos = OpenLine(r, 1);
  ReadPictureCell(r, pos);
  // OpenLine has already passed the leading 27, so the cell covers offsets 1 to 3 and the carriage
  // return is at 4.
  EXPECT_EQ(pos, 4u);
  ReadPictureCell(r, pos);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(r.cellBytes, 0);
  EXPECT_EQ(r.cellChar, 'A');  // values not read keep their contents
}

TEST(ReadPictureCellTest, CellCutShortKeepsOldValuesAndEndsTheLine) {
  using Cells = std::vector<Cell>;
  // Character and count missing: the cell before supplies them.
  EXPECT_EQ(ReadCells(Bytes({27, 0x1E, 'A', 2, 0x4F})),
            (Cells{{0x1E, 'A', 2, 3}, {0x4F, 'A', 2, 1}}));
  // A triple cut by the carriage return reads 0 and stops on it.
  EXPECT_EQ(ReadCells(Bytes({0, 'A', 2, 'B', 0, 0})), (Cells{{7, 'A', 2, 2}, {7, 'B', 0, 3}}));
  // A missing value keeps the old one, but a cut triple counts as read and gives 0. One byte for
  // 'A' and two zeros make 3.
  EXPECT_EQ(ReadCells(Bytes({0, 'A', 0, 0})), (Cells{{7, 'A', 0, 3}}));
}

// A first cell cut short has no cell before it on its line: it reads the
// same whatever line was read ahead of it.
TEST(ReadPictureCellTest, ACutFirstCellDoesNotTakeAnEarlierLinesValues) {
  BookBuilder b;
  b.image.SetByte(offset::kPhraseCoding, 0);
  b.Line(Bytes({27, 0x1E, 'A', 9}));  // nine A's
  b.Line(Bytes({27, 0x1E, 'B'}));     // count missing
  const BookImage image = b.Build();
  LineReader r = ReaderFor(image);
  const std::string alone = ExtractLine(r, 2, false);
  ExtractLine(r, 1, false);
  EXPECT_EQ(ExtractLine(r, 2, false), alone);
  EXPECT_EQ(alone, "");
}

TEST(LineKindTest, SetClearAndBlankControl) {
  LineReader r;
  SetLineKind(r, 27);
  EXPECT_TRUE(r.escPicture && r.isPicture && !r.nulPicture);
  SetLineKind(r, 0);
  EXPECT_TRUE(r.nulPicture && r.isPicture && !r.escPicture);
  SetLineKind(r, 'a');
  EXPECT_FALSE(r.escPicture || r.nulPicture || r.isPicture);
  // Sets a kind again, since the call before left none for ClearLineKind to remove.
  SetLineKind(r, 27);
  ClearLineKind(r);
  EXPECT_FALSE(r.escPicture || r.nulPicture || r.isPicture);

  // The values lie at the edges: 31 is the last code turned into a blank, 32 is a blank already,
  // and 255 passes unchanged.
  EXPECT_EQ(BlankControl(0), ' ');
  EXPECT_EQ(BlankControl(31), ' ');
  EXPECT_EQ(BlankControl(32), ' ');
  EXPECT_EQ(BlankControl('A'), 'A');
  EXPECT_EQ(BlankControl(255), 255);
}

TEST(CharacterClassTest, PhraseAndStyleCodes) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(IsPhraseCode(c), c >= 127 && c <= 254) << c;
    const bool style = c == 3 || c == 4 || c == 5 || c == 6 || c == 16 || c == 17;
    EXPECT_EQ(IsStyleCode(c), style) << c;
  }
}

TEST(TrimRightTest, RemovesTrailingBlanksOnly) {
  // Only blanks go; a tab or a zero byte at the end stops the trimming. The lengths 3 and 2 are
  // given because the zero byte would otherwise end the string.
  const std::vector<std::pair<string, string>> cases = {
      {"", ""},           {"   ", ""},          {"abc  ", "abc"},
      {"  abc", "  abc"}, {"a b \t", "a b \t"}, {string("a\0 ", 3), string("a\0", 2)},
  };
  for (const auto& [in, out] : cases) {
    string s = in;
    TrimRight(s);
    EXPECT_EQ(s, out) << '"' << in << '"';
  }
}

// The result is the position of the first "]" from the fourth character on, counted from 1.
// Without one it is the text's length plus 1, but at least 4, so "[Xabc" gives 6 and "[X" gives 4.
// It can thus exceed the text's length, which a caller must allow for when cutting the prefix off.
// Text that does not start with a capital "[X" gives 0.
TEST(LinkPrefixLengthTest, Table) {
  const std::vector<std::pair<string, int>> cases = {
      {"[XW:a]rest", 6},  // first "]" is the sixth character
      {"[Xabc", 6},       // five characters, no "]"
      {"[X", 4},          // bare
      {"[X]", 4},         // "]" before position 4 does not count
      {"[X]]", 4},       {"[X:]x]", 4}, {"[X:p]", 5}, {"plain text", 0},
      {"[x:p]", 0},      {"X[:p]", 0},  {"[", 0},     {"", 0},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(LinkPrefixLength(text), length) << text;
}

}  // namespace
}  // namespace tome
