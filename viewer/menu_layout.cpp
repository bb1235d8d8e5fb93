// Where the contents-menu entries stand, and where Left and Right lead.
//
// Up to 16 entries stand in one column, up to 32 in two and up to 56 in
// three. The rows are those of a 25-row screen, whatever its size; every
// division drops the remainder. Only a box menu on a screen of 24 rows, whose
// bottom frame line stands where the 25-row layout may put its last entries,
// has them moved up.
#include "viewer/menu_layout.h"

#include <algorithm>

namespace tome {

namespace {

constexpr int kOneColumnMax = 16, kTwoColumnsMax = 32;
constexpr int kThreeColumnWidth = 22;  // the columns are 24 apart

}  // namespace

int MenuEntryCount(const ViewerState& v) {
  return std::min<int>(v.book.MenuCount(), kMenuEntriesMax);
}

int HeadingCount(const ViewerState& v) {
  return std::min<int>(v.book.Byte(offset::kHeadingCount), kHeadingsMax);
}

MenuLayout LayoutFor(int n, int w) {
  MenuLayout m;
  if (n <= kOneColumnMax) {
    m.layout = 1;
    m.columnStart[0] = 41 - w / 2;
    m.top = 14 - n / 2;
    if (n < 7) {
      --m.top;
    } else if (n == kOneColumnMax) {
      ++m.top;
    }
  } else if (n <= kTwoColumnsMax) {
    m.layout = 2;
    m.r1 = n / 2;
    if (n - m.r1 > m.r1) ++m.r1;  // the first column holds the larger half
    m.columnStart[0] = 21 - w / 2;
    m.columnStart[1] = 61 - w / 2;
    m.top = 14 - m.r1 / 2 + (n > 30 ? 1 : 0);
  } else {
    m.layout = 3;
    m.c1 = n / 3 + (n % 3 != 0 ? 1 : 0);
    const int rest = n - m.c1;
    m.c2 = m.c1 + rest / 2 + rest % 2;
    m.columnStart[0] = 17 - w / 2;
    m.columnStart[1] = 41 - w / 2;
    m.columnStart[2] = 65 - w / 2;
    m.top = 14 - m.c1 / 2;
  }
  return m;
}

// In three columns an entry may be at most 22 characters long: longer ones
// are cut in the descriptor in memory, and the menu keeps the new width.
MenuLayout ComputeMenuLayout(ViewerState& v) {
  const int n = MenuEntryCount(v);
  MenuLayout m = LayoutFor(n, v.menuWidth);
  if (m.layout == 3 && v.menuWidth > kThreeColumnWidth) {
    for (int i = 1; i <= n; ++i) {
      const std::string entry = v.book.MenuEntryText(i);
      if (entry.size() > kThreeColumnWidth) {
        v.book.SetString(offset::MenuEntry(i), kMenuEntryMax, entry.substr(0, kThreeColumnWidth));
      }
    }
    v.menuWidth = kThreeColumnWidth;
    m = LayoutFor(n, v.menuWidth);
  }
  if (v.book.Byte(offset::kPictureMenu) == 0) {
    // Inside the frame and below the headings; where even that is too
    // little, the headings' lower bar gives its row up (DrawBoxMenu).
    const int h = HeadingCount(v);
    FitMenuRows(m, n, h > 0 ? h + 2 : 2, v.screenRows - 1);
  }
  return m;
}

void FitMenuRows(MenuLayout& m, int count, int firstRow, int lastRow) {
  int rows = count;  // entries in the longest column
  if (m.layout == 2) rows = m.r1;
  if (m.layout == 3) rows = m.c1;
  const int over = m.top + rows - lastRow;
  if (over > 0) m.top = std::max(m.top - over, firstRow - 1);
}

void MenuEntryPosition(const MenuLayout& m, int entry, int& column, int& row) {
  int index = 0, first = 0;  // column index and the entries before it
  if (m.layout == 2 && entry > m.r1) {
    index = 1;
    first = m.r1;
  } else if (m.layout == 3 && entry > m.c2) {
    index = 2;
    first = m.c2;
  } else if (m.layout == 3 && entry > m.c1) {
    index = 1;
    first = m.c1;
  }
  column = m.columnStart[index];
  row = m.top + entry - first;
}

int MenuMoveLeft(const MenuLayout& m, int entry, int count) {
  int moved = entry;
  if (m.layout == 2) {
    moved = entry > m.r1 ? entry - m.r1 : entry + m.r1;
  } else if (m.layout == 3) {
    if (entry <= m.c1) {
      moved = entry + m.c2;
    } else if (entry <= m.c2) {
      moved = entry - m.c1;
    } else {
      moved = entry - m.c2 + m.c1;
    }
  }
  return std::clamp(moved, 1, std::max(count, 1));
}

int MenuMoveRight(const MenuLayout& m, int entry, int count) {
  if (m.layout != 3) return MenuMoveLeft(m, entry, count);  // two columns: the same swap
  int moved;
  if (entry <= m.c1) {
    moved = entry + m.c1;
  } else if (entry <= m.c2) {
    moved = entry - m.c1 + m.c2;
  } else {
    moved = entry - m.c2;
  }
  return std::clamp(moved, 1, std::max(count, 1));
}

}  // namespace tome
