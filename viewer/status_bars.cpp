// The title bar (row 1) and the key bar (row screenRows), rebuilt from the
// state every time; both are whole 80-column rows in barAttr.
#include "viewer/status_bars.h"

#include <algorithm>
#include <iterator>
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
std::string_view KeyPart(const ViewerState& v) {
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

// The title bar's 80 characters, put together in place and written at once
// (every key draws the bar again).
struct TitleBar {
  char text[kLastColumn];

  // The title, blanks, the key part.
  TitleBar(const ViewerState& v, std::string_view title) {
    const std::string_view keys = KeyPart(v);
    std::fill(std::begin(text), std::end(text), ' ');
    title = title.substr(0, kLastColumn - keys.size());
    std::copy(title.begin(), title.end(), text);
    std::copy(keys.begin(), keys.end(), text + kLastColumn - keys.size());
  }
  // `part` from `column` on, cut at both ends of the row.
  void Put(int column, std::string_view part) {
    for (size_t i = 0; i < part.size(); ++i) {
      const int at = column + static_cast<int>(i);
      if (at >= 1 && at <= kLastColumn) text[at - 1] = part[i];
    }
  }
  void Write(ViewerState& v) const {
    WriteAt(v.screen, 1, 1, v.barAttr, std::string_view(text, kLastColumn));
  }
};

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
  TitleBar(v, v.book.Title()).Write(v);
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
  // The line number in five columns, the per cent in four and "%", built
  // without a string.
  char field[10];
  PutNumber(static_cast<uint16_t>(last), field, 5);
  PutNumber(static_cast<uint16_t>(percent), field + 5, 4);
  field[9] = '%';
  WriteAt(v.screen, 4, v.screenRows, v.barAttr, std::string_view(field, sizeof field));
  if (MenuCount(v) == 0) return;
  DrawSectionLabel(v, CurrentEntry(v));
}

// Centres "§-name" between the title and the key part. When a long title
// meets a long name the label runs on over the key part; every write still
// stays inside row 1. The label goes on a whole bar built afresh, so that
// no part of an earlier, longer label stays behind.
void DrawSectionLabel(ViewerState& v, int entry) {
  const std::string title = v.book.Title();
  const int t = static_cast<int>(title.size());
  std::string name = v.book.MenuEntryText(entry);
  TrimRight(name);
  const int length = static_cast<int>(name.size());

  int left = t + 3;
  const int right = 60;  // the first column of the key part
  const int leftmost = t <= 10 ? 12 : t + 2;
  while (length + left >= right - 1 && left - 1 >= leftmost) --left;

  TitleBar bar(v, title);
  const int span = right - left + 1;
  const int labelLength = length + 2;  // the sign, "-" and the name
  const int column = labelLength >= span ? left : left + (span - labelLength) / 2;
  const char sign[2] = {kSectionSign, '-'};
  bar.Put(column, std::string_view(sign, 2));
  bar.Put(column + 2, name);
  bar.Write(v);
}

}  // namespace tome
