// The title bar (row 1) and the key bar (row screenRows), rebuilt from the
// state every time; both are whole 80-column rows in barAttr.
#include "viewer/status_bars.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "screen/primitives.h"
#include "viewer/number_text.h"

namespace tome {

namespace {

constexpr int kLastColumn = 80;
constexpr int kRightsWidth = 19;
constexpr char kSectionSign = 21;  // the paragraph sign in front of a section label

int MenuCount(const ViewerState& v) {
  return std::min<int>(v.book.MenuCount(), kMenuEntriesMax);
}

// F1 always shows a key page (the built-in one where no HELP.DOC is found),
// so the bar always names it.
std::string KeyPart(const ViewerState& v) {
  if (MenuCount(v) == 0) return " <H>elp, <I>nfo ";
  return " F1, <M>enu, <I>nfo ";
}

std::string RightsPart(const ViewerState& v) {
  std::string rights;
  switch (v.book.Byte(offset::kOutputRights)) {
    case 1:
      rights = "<P>rint, ";
      break;
    case 2:
    case 3:
      rights = "<P>rint, <T>o file,";
      break;
    default:
      break;
  }
  rights.resize(kRightsWidth, ' ');
  return rights;
}

// Writes on row 1 only: nothing for an empty run or a start past column 80,
// and the text cut at column 80.
void WriteInTitleBar(ViewerState& v, int column, std::string_view text) {
  if (column < 1) {
    const size_t skip = static_cast<size_t>(1 - column);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    column = 1;
  }
  if (column > kLastColumn || text.empty()) return;
  WriteAt(v.screen, column, 1, v.barAttr, text.substr(0, kLastColumn - column + 1));
}

// The entry of the section holding topLine; lines before the first section
// count as section 1.
int CurrentEntry(const ViewerState& v) {
  const int count = MenuCount(v);
  for (int i = 1; i < count; ++i) {
    if (v.book.SectionFirst(i + 1) > v.topLine) return i;
  }
  return count;
}

// The title bar without a section label: the title, blanks, the key part.
void DrawTitleBar(ViewerState& v) {
  const std::string keys = KeyPart(v);
  std::string title = v.book.Title();
  title.resize(kLastColumn - keys.size(), ' ');
  WriteAt(v.screen, 1, 1, v.barAttr, title + keys);
}

}  // namespace

void DrawStatusBars(ViewerState& v) {
  DrawTitleBar(v);

  std::string bar = " L: ";
  bar += std::string(10, ' ');
  bar += "\x18/\x19, ";
  bar += "PgUp/Dn,Hm,End, <F>ind, <R>epeat, ";
  bar += RightsPart(v);
  bar += " <Q>uit ";
  WriteAt(v.screen, 1, v.screenRows, v.barAttr, bar);

  DrawPosition(v);
}

// The last line on the window's bottom row and how far through the book it
// is, in per cent rounded half up (an empty book counts as read through).
void DrawPosition(ViewerState& v) {
  const int last = std::min<int>(v.linesAbove() + v.screenRows - 2, v.lineCount);
  const int percent = v.lineCount == 0 ? 100 : (200 * last + v.lineCount) / (2 * v.lineCount);
  WriteAt(v.screen, 4, v.screenRows, v.barAttr,
          NumberText(static_cast<uint16_t>(last), 5) +
              NumberText(static_cast<uint16_t>(percent), 4) + "%");
  if (MenuCount(v) == 0) return;
  DrawSectionLabel(v, CurrentEntry(v));
}

// Centres "§-name" between the title and the key part. When a long title
// meets a long name the label runs on over the key part; every write still
// stays inside row 1. The bar is rewritten first, so that no part of an
// earlier, longer label stays behind.
void DrawSectionLabel(ViewerState& v, int entry) {
  const int t = static_cast<int>(v.book.Title().size());
  std::string name = v.book.MenuEntryText(entry);
  TrimRight(name);
  const int length = static_cast<int>(name.size());

  int left = t + 3;
  const int right = 60;  // the first column of the key part
  const int leftmost = t <= 10 ? 12 : t + 2;
  while (length + left >= right - 1 && left - 1 >= leftmost) --left;

  DrawTitleBar(v);
  const std::string label = std::string(1, kSectionSign) + "-" + name;
  const int span = right - left + 1;
  const int labelLength = static_cast<int>(label.size());
  WriteInTitleBar(v, labelLength >= span ? left : left + (span - labelLength) / 2, label);
}

}  // namespace tome
