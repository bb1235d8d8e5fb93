// The flush's row sets, found many cells at a time, against the cell-by-cell
// reading of the same rows.
#include "platform/cell_bits.h"

#include <gtest/gtest.h>

#include <random>

namespace tome {
namespace {

// Rows alike but for a few cells, and the cells' bytes drawn from few values,
// so that runs, blank tails and single-byte differences all come up.
void RandomRows(std::mt19937& rng, uint8_t* before, uint8_t* after) {
  // Some differ in one bit only: the lowest or the highest of a cell.
  const uint8_t values[] = {' ', 0, 0xFF, 'a', 0x07, 0x70, 0x01, 0x80, 0x81, 0x21};
  // Drawing from so few values makes neighbouring cells alike often enough for blank runs to form
  // by chance; bytes drawn from the whole range would hardly give one.
  for (int i = 0; i < kRowBytes; ++i) before[i] = values[rng() % std::size(values)];
  std::copy(before, before + kRowBytes, after);
  // Up to eleven single bytes are redrawn. A redraw can pick the value already there, so some
  // trials end with no change and give the empty set.
  for (int k = static_cast<int>(rng() % 12); k > 0; --k) {
    after[rng() % kRowBytes] = values[rng() % std::size(values)];
  }
  // The tail goes into the second row alone, so it also adds a long run of changed cells. One
  // blank in five is a 0 in place of a space, and both must count.
  if (rng() % 3 == 0) {  // a tail of blanks in one attribute
    for (int column = static_cast<int>(rng() % kScreenColumns); column < kScreenColumns; ++column) {
      after[column * 2] = rng() % 5 ? ' ' : 0;
      after[column * 2 + 1] = 0x07;
    }
  }
}

TEST(CellBitsTest, ChangedCellsAndBlankTailsMatchACellByCellReading) {
  // The fixed seed gives the same rows on each run, so a reported trial number leads back to the
  // same case.
  std::mt19937 rng(11);
  uint8_t before[kRowBytes], after[kRowBytes];
  for (int trial = 0; trial < 2000; ++trial) {
    RandomRows(rng, before, after);
    CellBits expected = 0;
    for (int column = 0; column < kScreenColumns; ++column) {
      if (before[column * 2] != after[column * 2] ||
          before[column * 2 + 1] != after[column * 2 + 1]) {
        // The one is widened to CellBits before the shift; as a plain int its bit would be lost in
        // the higher columns.
        expected |= CellBits{1} << column;
      }
    }
    ASSERT_TRUE(ChangedCells(before, after) == expected) << "trial " << trial;
    ASSERT_TRUE(ChangedCellsByWords(before, after) == expected) << "trial " << trial;
    int count = 0;
    for (int column = 0; column < kScreenColumns; ++column) count += (expected >> column & 1) != 0;
    ASSERT_EQ(CellCount(expected), count);
    // An empty set has no lowest or highest cell, and the two loops below would find no set bit to
    // stop at.
    if (expected != 0) {
      int lowest = 0, highest = kScreenColumns - 1;
      while (!(expected >> lowest & 1)) ++lowest;
      while (!(expected >> highest & 1)) --highest;
      ASSERT_EQ(LowestCell(expected), lowest);
      ASSERT_EQ(HighestCell(expected), highest);
    }

    // The tail is named by its first column. With blanks in the last three cells and an 'a' before
    // them it is kScreenColumns - 3; with an 'a' in the last cell it is kScreenColumns, meaning no
    // tail.
    int tail = kScreenColumns;
    // The last cell's attribute sets the measure: a blank in another attribute ends the tail.
    const uint8_t attribute = after[kRowBytes - 1];
    auto blank = [&](int column) {
      const uint8_t c = after[column * 2];
      return (c == ' ' || c == 0 || c == 0xFF) && after[column * 2 + 1] == attribute;
    };
    while (tail > 0 && blank(tail - 1)) --tail;
    ASSERT_EQ(BlankTail(after), tail) << "trial " << trial;
  }
}

TEST(CellBitsTest, KeySetsAndPrintableCellsMatchACellByCellReading) {
  std::mt19937 rng(3);
  for (int trial = 0; trial < 1000; ++trial) {
    uint32_t a[kScreenColumns], b[kScreenColumns];
    uint8_t row[kRowBytes];
    for (int column = 0; column < kScreenColumns; ++column) {
      a[column] = rng() % 3;  // few values: neighbours often alike
      // One key in four is redrawn from the same three values, so about one in six really differs.
      b[column] = rng() % 4 == 0 ? rng() % 3 : a[column];
      // A third of the characters are 0x1F, 0x20 or 0x21, around the lower edge of the printable
      // range.
      row[column * 2] = static_cast<uint8_t>(rng() % 3 == 0 ? 0x1F + rng() % 3 : rng() % 256);
      row[column * 2 + 1] = static_cast<uint8_t>(rng());
    }
    CellBits differ = 0, like = 0, repeat = 0, printable = 0;
    for (int column = 0; column < kScreenColumns; ++column) {
      if (a[column] != b[column]) differ |= CellBits{1} << column;
      if (a[column] == a[trial % kScreenColumns]) like |= CellBits{1} << column;
      // The last column has no right neighbour, so its bit stays clear.
      if (column + 1 < kScreenColumns && a[column] == a[column + 1])
        repeat |= CellBits{1} << column;
      const uint8_t c = row[column * 2];
      if (c >= 0x20 && c <= 0x7E) printable |= CellBits{1} << column;
    }
    ASSERT_TRUE(KeysDiffer(a, b) == differ) << "trial " << trial;
    ASSERT_TRUE(KeysLike(a, a[trial % kScreenColumns]) == like) << "trial " << trial;
    ASSERT_TRUE(KeysRepeat(a) == repeat) << "trial " << trial;
    ASSERT_TRUE(PrintableCells(row) == printable) << "trial " << trial;
    // The range may be empty (to equal to from) and may reach the end of the row.
    const int from = trial % kScreenColumns, to = from + static_cast<int>(rng() % (kScreenColumns + 1 - from));
    char characters[kScreenColumns + 1];
    // The array has one place more than a row has columns, so this mark fits even after a full
    // row.
    characters[to - from] = '!';
    CharactersOf(row, from, to, characters);
    for (int column = from; column < to; ++column) {
      ASSERT_EQ(characters[column - from], static_cast<char>(row[column * 2])) << "trial " << trial;
    }
    ASSERT_EQ(characters[to - from], '!') << "trial " << trial;  // nothing written past them
  }
}

TEST(CellBitsTest, TextKeysAndOneAttributeMatchACellByCellReading) {
  std::mt19937 rng(5);
  uint8_t row[kRowBytes], unused[kRowBytes];
  for (int trial = 0; trial < 500; ++trial) {
    RandomRows(rng, unused, row);
    const bool one = trial % 2 == 0;
    if (one) {
      // Attributes stand at the odd offsets. Random rows would seldom agree in all of them, so
      // every second trial is made to.
      for (int i = 1; i < kRowBytes; i += 2) row[i] = row[1];
    }
    bool expectedOne = true;
    for (int i = 3; i < kRowBytes; i += 2) expectedOne = expectedOne && row[i] == row[1];
    ASSERT_EQ(OneAttribute(row), expectedOne) << "trial " << trial;

    // A key carries the character from bit 16 up and the attribute key below it: 'a' (0x61) gives
    // 0x00611234. The three blank characters share one key, 0x80001234.
    const uint32_t attributeKey = 0x1234, blankKey = 0x80000000u;
    uint32_t keys[kScreenColumns];
    TextKeys(row, attributeKey, blankKey, keys);
    for (int column = 0; column < kScreenColumns; ++column) {
      const uint8_t c = row[column * 2];
      const bool blank = c == ' ' || c == 0 || c == 0xFF;
      const uint32_t expected = (blank ? blankKey : static_cast<uint32_t>(c) << 16) | attributeKey;
      ASSERT_EQ(keys[column], expected) << "trial " << trial << " column " << column;
    }
  }
}

}  // namespace
}  // namespace tome
