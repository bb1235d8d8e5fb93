// Pictures: the stored form of cells (runs, escape triples) read back by the
// viewer's cell reader, pictures written in the source and ANSI art.
#include <gtest/gtest.h>

#include <random>

#include "book/line_reader.h"
#include "tests/support/book_builder.h"
#include "tests/tools/tool_test_support.h"
#include "tools/ansi_import.h"
#include "tools/picture_writer.h"

namespace tome {
namespace {

using Cells = std::vector<PictureCell>;

// The cells of line n as the viewer reads them, runs expanded.
Cells ReadCells(const BookImage& image, int n, int lineCount) {
  LineReader r;
  SetBook(r, image);
  r.lineCount = static_cast<uint16_t>(lineCount);
  uint32_t pos = LineStart(r, static_cast<uint16_t>(n));
  SetLineKind(r, r.At(pos));
  ++pos;
  Cells cells;
  // ReadPictureCell moves pos past a whole cell, so this test for the line end falls between
  // cells, and a cell must not begin with a plain 13.
  while (r.At(pos) != kCR) {
    ReadPictureCell(r, pos);
    // One read gives a whole run: cellCount equal cells, expanded here one by one.
    for (int i = 0; i < r.cellCount; ++i) cells.push_back({r.cellAttr, r.cellChar});
  }
  return cells;
}

Cells ThroughReader(const Cells& cells, bool coloured) {
  BookBuilder builder;
  builder.Line(EncodePictureLine(cells, coloured));
  const BookImage image = builder.Build();
  Cells read = ReadCells(image, 1, 1);
  if (!coloured)
    for (PictureCell& c : read) c.attr = 0x07;
  return read;
}

// Thirteen equal cells would give the count 13, the same byte as the line end, and 600 cells need
// at least three runs, as 255 + 255 + 90, since a count is one byte.
TEST(PictureWriterTest, AwkwardValuesReadBackAndNeverStandPlain) {
  // Values the stored form must escape: 13 (the line end), 0 before 0, and
  // 9, 10, 26, 27; also counts of 13 and runs longer than 255.
  const std::vector<Cells> cases = {
      {{0, 0}},
      {{0, 0}, {0, 0}, {0, 1}},
      {{13, 13}},
      Cells(13, {0x1E, 'A'}),
      Cells(600, {0x07, 0}),
      {{9, 10}, {26, 27}, {27, 26}, {10, 9}},
      {{0, 'x'}, {0x70, 0}, {0, 0x30}},
  };
  for (const Cells& cells : cases) {
    for (bool coloured : {true, false}) {
      Cells expected = cells;
      if (!coloured)
        for (PictureCell& c : expected) c.attr = 0x07;
      EXPECT_EQ(ThroughReader(cells, coloured), expected) << cells.size() << " " << coloured;
      const std::string stored = EncodePictureLine(cells, coloured);
      // Byte 0 is skipped because it is the kind of line: a coloured line starts with 27, one of
      // the values that must not stand plain after it.
      for (size_t i = 1; i < stored.size(); ++i)
        EXPECT_TRUE(stored[i] != 13 && stored[i] != 9 && stored[i] != 10 && stored[i] != 26 &&
                    stored[i] != 27)
            << "plain byte " << int(stored[i]) << " at " << i;
    }
  }
}

TEST(PictureWriterTest, RandomCellsReadBack) {
  std::mt19937 rng(3);
  // Both % 12 below must match the length of this list. Neighbouring runs can draw the same pair
  // and then form one longer run.
  const uint8_t values[] = {0, 1, 9, 10, 13, 26, 27, 32, 48, 51, 219, 255};
  for (int round = 0; round < 200; ++round) {
    Cells cells;
    const int runs = 1 + rng() % 20;
    for (int i = 0; i < runs; ++i)
      cells.insert(cells.end(), 1 + rng() % 40, {values[rng() % 12], values[rng() % 12]});
    EXPECT_EQ(ThroughReader(cells, true), cells) << "round " << round;
  }
}

// Five equal cells take four bytes: kind, attribute, character, count. The first literal is split
// because a hex escape would take the A after 1E as another digit, and the second is given its
// length because it starts with a zero byte.
TEST(PictureWriterTest, RunsBecomeOneCell) {
  EXPECT_EQ(EncodePictureLine(Cells(5, {0x1E, 'A'}), true), std::string("\x1B\x1E"
                                                                        "A\x05"));
  EXPECT_EQ(EncodePictureLine(Cells(3, {0x1E, 'A'}), false), std::string("\0A\x03", 3));
}

TEST(PictureSourceTest, PaintedPictureGivesItsCells) {
  ScratchDir dir;
  const Compiled book = CompileText(
      "@key r white/red\n"
      "@picture colour=black/green\n"
      "AB\n"
      "C\n"
      "@paint\n"
      "r r\n"
      "@end\n"
      "@picture\n"
      "  plain  \n"
      "@end\n",
      dir);
  ASSERT_TRUE(book.ok) << book.message;
  // The picture is as wide as its widest row, here the paint row with 3 columns. A blank in the
  // paint keeps the picture's own 0x20, so B stays black on green, while r gives 0x4F, white on
  // red, even where the text has ended.
  EXPECT_EQ(ReadCells(*book.image, 1, 3), (Cells{{0x4F, 'A'}, {0x20, 'B'}, {0x4F, ' '}}));
  EXPECT_EQ(ReadCells(*book.image, 2, 3), (Cells{{0x20, 'C'}, {0x20, ' '}, {0x20, ' '}}));
  // Without colours: a plain picture line, trailing blanks dropped.
  EXPECT_EQ(StoredLine(*book.image, 3)[0], kPlainPicture);
  EXPECT_EQ(ExtractAll(*book.image, false)[2], "  plain");
}

TEST(PictureSourceTest, WidthPadsEveryRow) {
  ScratchDir dir;
  const Compiled book = CompileText("@picture width=6 colour=yellow/blue\nab\n@end\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_EQ(ReadCells(*book.image, 1, 1),
            (Cells{{0x1E, 'a'}, {0x1E, 'b'}, {0x1E, ' '}, {0x1E, ' '}, {0x1E, ' '}, {0x1E, ' '}}));
}

// ANSI art: yellow on blue "AB", bold blinking red "C", default colours,
// two columns skipped, "D"; next row after CR LF.
const std::string kArt =
    "\x1B[0;1;33;44mAB\x1B[5;31mC\x1B[0m\x1B[2CD\r\n"
    "\x1B[7mR\x1B[0m";

TEST(AnsiImportTest, ColoursAndCursorMoves) {
  std::vector<Cells> rows;
  std::string error;
  ASSERT_TRUE(ImportAnsi(kArt, 50, rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 80u);
  EXPECT_EQ(rows[0][0], (PictureCell{0x1E, 'A'}));
  EXPECT_EQ(rows[0][1], (PictureCell{0x1E, 'B'}));
  EXPECT_EQ(rows[0][2], (PictureCell{0x9C, 'C'}));  // bright red on bright blue (no SAUCE)
  EXPECT_EQ(rows[0][3], (PictureCell{0x07, ' '}));
  // A, B and C take columns 0 to 2, the reset leaves the cursor at 3 and the move by 2 puts D in
  // column 5.
  EXPECT_EQ(rows[0][5], (PictureCell{0x07, 'D'}));
  EXPECT_EQ(rows[1][0], (PictureCell{0x70, 'R'}));  // reversed
}

TEST(AnsiImportTest, BinaryScreenIsCharacterAndAttributePairs) {
  std::vector<Cells> rows;
  std::string error;
  std::string bin;
  // 81 pairs fill one row of 80 and put one cell in the next, whose other cells are blank in 0x07.
  // The three bytes tried at the end leave a character without its attribute and are refused.
  for (int i = 0; i < 81; ++i) bin += std::string(1, 'a' + i % 26) + "\x1F";
  ASSERT_TRUE(ImportBinaryScreen(bin, 50, rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][79], (PictureCell{0x1F, 'a' + 79 % 26}));
  EXPECT_EQ(rows[1][0], (PictureCell{0x1F, 'a' + 80 % 26}));
  EXPECT_EQ(rows[1][1], (PictureCell{0x07, ' '}));
  EXPECT_FALSE(ImportBinaryScreen("abc", 50, rows, error));
}

TEST(AnsiImportTest, ImportedArtInABookShowsItsCells) {
  ScratchDir dir;
  dir.Write("art/rose.ans", kArt);
  const Compiled book = CompileText("Before\n@import-ans art/rose.ans\nAfter\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  ASSERT_EQ(book.image->LineCount(), 4);
  const Cells row = ReadCells(*book.image, 2, 4);
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row[2], (PictureCell{0x9C, 'C'}));
  EXPECT_EQ(row[5], (PictureCell{0x07, 'D'}));
  EXPECT_EQ(ExtractAll(*book.image, false)[3], "After");
}

}  // namespace
}  // namespace tome
