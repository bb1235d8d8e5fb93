/*
 * Checks the arithmetic that places menu entries on an 80-column screen, first by itself and then
 * on a book. LayoutFor turns an entry count and a width into a layout, which MenuEntryPosition,
 * MenuMoveLeft and MenuMoveRight use to find cells and neighbours. ComputeMenuLayout works on a
 * prepared book and may shorten its entry texts, so those tests pad the entries first and then
 * look at both the viewer and the image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/menu_layout.h"

namespace tome {
namespace {

// columns lists the columns in use, and top is the row above entry 1. r1 is the size of the left
// column of two; c1 and c2 are the last entries of the first and second column of three.
struct LayoutCase {
  int count, width;
  int layout;
  std::vector<int> columns;
  int top;
  int r1, c1, c2;
};

// One column becomes two at 17 entries and three at 33. 34 entries split 12, 11 and 11, so c1 is
// 12 and c2 is 23. Three columns start 24 apart, which leaves two blanks between entries of 22.
TEST(MenuLayoutTest, ColumnsTopAndCounts) {
  const LayoutCase cases[] = {
      {2, 10, 1, {36}, 12, 0, 0, 0},          {6, 10, 1, {36}, 10, 0, 0, 0},
      {7, 26, 1, {28}, 11, 0, 0, 0},          {16, 10, 1, {36}, 7, 0, 0, 0},
      {15, 40, 1, {21}, 7, 0, 0, 0},          {17, 10, 2, {16, 56}, 10, 9, 0, 0},
      {30, 10, 2, {16, 56}, 7, 15, 0, 0},     {31, 10, 2, {16, 56}, 7, 16, 0, 0},
      {32, 40, 2, {1, 41}, 7, 16, 0, 0},      {33, 20, 3, {7, 31, 55}, 9, 0, 11, 22},
      {34, 20, 3, {7, 31, 55}, 8, 0, 12, 23}, {56, 20, 3, {7, 31, 55}, 5, 0, 19, 38},
      {56, 22, 3, {6, 30, 54}, 5, 0, 19, 38},
  };
  for (const LayoutCase& c : cases) {
    const MenuLayout m = LayoutFor(c.count, c.width);
    SCOPED_TRACE(std::to_string(c.count) + " entries of " + std::to_string(c.width));
    EXPECT_EQ(m.layout, c.layout);
    for (size_t i = 0; i < c.columns.size(); ++i) EXPECT_EQ(m.columnStart[i], c.columns[i]);
    EXPECT_EQ(m.top, c.top);
    EXPECT_EQ(m.r1, c.r1);
    EXPECT_EQ(m.c1, c.c1);
    EXPECT_EQ(m.c2, c.c2);
  }
}

// The row is top plus the place within the column: of 56 entries, with top 5, entry 38 is the 19th
// of its column and stands on row 24.
TEST(MenuLayoutTest, EntryPositions) {
  struct {
    int count, width, entry, column, row;
  } cases[] = {
      {7, 26, 1, 28, 12},   {7, 26, 7, 28, 18},   {16, 10, 16, 36, 23}, {17, 10, 9, 16, 19},
      {17, 10, 10, 56, 11}, {17, 10, 17, 56, 18}, {56, 20, 19, 7, 24},  {56, 20, 20, 31, 6},
      {56, 20, 38, 31, 24}, {56, 20, 39, 55, 6},  {56, 20, 56, 55, 23},
  };
  for (const auto& c : cases) {
    int column = 0, row = 0;
    MenuEntryPosition(LayoutFor(c.count, c.width), c.entry, column, row);
    EXPECT_EQ(column, c.column) << c.count << " entries, entry " << c.entry;
    EXPECT_EQ(row, c.row) << c.count << " entries, entry " << c.entry;
  }
}

// A move wraps at the sides, so with two columns both keys do the same. Entry 9 of 17 has no
// partner in the right column of 8 and goes to 17, the last entry.
TEST(MenuLayoutTest, LeftAndRight) {
  struct {
    int count;
    char key;  // 'L' or 'R'
    int from, to;
  } cases[] = {
      {7, 'L', 3, 3},    {7, 'R', 3, 3},    {17, 'L', 9, 17},  {17, 'R', 9, 17},  {17, 'L', 1, 10},
      {17, 'R', 10, 1},  {17, 'L', 17, 8},  {33, 'R', 11, 22}, {33, 'R', 22, 33}, {33, 'R', 33, 11},
      {33, 'L', 1, 23},  {33, 'L', 12, 1},  {33, 'L', 23, 12}, {34, 'R', 12, 24}, {34, 'R', 23, 34},
      {34, 'L', 11, 34}, {56, 'R', 38, 56}, {56, 'L', 39, 20},
  };
  for (const auto& c : cases) {
    const MenuLayout m = LayoutFor(c.count, 20);
    const int to =
        c.key == 'L' ? MenuMoveLeft(m, c.from, c.count) : MenuMoveRight(m, c.from, c.count);
    EXPECT_EQ(to, c.to) << c.count << " entries, " << c.key << " from " << c.from;
  }
}

class ComputeMenuLayoutTest : public ViewerFixture {
 protected:
  void Entries(int count, int length) {
    BookBuilder b = NumberedBook(count);
    std::vector<std::string> entries;
    std::vector<uint16_t> firsts;
    for (int i = 1; i <= count; ++i) {
      std::string e = "Entry " + std::to_string(i);
      e.resize(length, '.');
      entries.push_back(e);
      firsts.push_back(static_cast<uint16_t>(i));
    }
    b.Menu(entries).Sections(firsts);
    Prepare(b);
    PadMenuEntries(*v);
  }
};

TEST_F(ComputeMenuLayoutTest, ThreeColumnsCutEntriesTo22) {
  Entries(33, 30);
  // The width before the call shows that ComputeMenuLayout makes the cut to 22, not the padding.
  ASSERT_EQ(v->menuWidth, 30);
  const MenuLayout m = ComputeMenuLayout(*v);
  EXPECT_EQ(v->menuWidth, 22);
  EXPECT_EQ(m.columnStart[0], 6);
  EXPECT_EQ(m.columnStart[1], 30);
  EXPECT_EQ(m.columnStart[2], 54);
  for (int i = 1; i <= 33; ++i) EXPECT_EQ(image->MenuEntryText(i).size(), 22u) << i;
  EXPECT_EQ(image->MenuEntryText(1), "Entry 1...............");
}

TEST_F(ComputeMenuLayoutTest, NarrowOrFewerEntriesStayWhole) {
  Entries(33, 20);
  EXPECT_EQ(ComputeMenuLayout(*v).columnStart[0], 7);
  EXPECT_EQ(v->menuWidth, 20);

  Entries(32, 30);
  EXPECT_EQ(ComputeMenuLayout(*v).layout, 2);
  EXPECT_EQ(v->menuWidth, 30);
  EXPECT_EQ(image->MenuEntryText(1).size(), 30u);
}

TEST_F(ComputeMenuLayoutTest, CountReadAsAtMost56) {
  Entries(40, 10);
  image->SetByte(offset::kMenuCount, 200);
  EXPECT_EQ(MenuEntryCount(*v), 56);
  const uint16_t split = image->SplitLine();
  // With 56 entries in three columns, a width above 22 makes the call cut entry texts, so a count
  // of 200 taken as it stands would write past slot 56.
  v->menuWidth = 40;
  ComputeMenuLayout(*v);
  EXPECT_EQ(image->SplitLine(), split);  // the word after slot 56 is left alone
}

}  // namespace
}  // namespace tome
