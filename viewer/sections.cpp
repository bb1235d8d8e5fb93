// Section lookups: the section that holds topLine, its first and last line.
//
// A table that does not ascend or that points outside the book is read with
// every entry kept inside 1..lineCount, so each lookup gives a line of the
// book; for a well-formed table that changes nothing.
#include "viewer/sections.h"

#include <algorithm>

namespace tome {

namespace {

uint16_t InsideBook(const ViewerState& v, int line) {
  return static_cast<uint16_t>(std::clamp<int>(line, 1, std::max<int>(v.lineCount, 1)));
}

}  // namespace

int SectionCount(const ViewerState& v) {
  return std::min<int>(v.book.SectionCount(), kSectionsMax);
}

uint16_t SectionFirst(const ViewerState& v, int i) {
  return InsideBook(v, v.book.SectionFirst(i));
}

// Lines before the first section count as part of section 1, but
// sectionIndex is 0 there: no section has been entered yet.
uint16_t SectionStart(ViewerState& v) {
  const int n = SectionCount(v);
  if (n == 0) {
    v.sectionIndex = 0;
    return 1;
  }
  if (v.topLine < SectionFirst(v, 1)) {
    v.sectionIndex = 0;
    return SectionFirst(v, 1);
  }
  for (int i = 1; i < n; ++i) {
    if (SectionFirst(v, i) <= v.topLine && v.topLine < SectionFirst(v, i + 1)) {
      v.sectionIndex = static_cast<uint16_t>(i);
      return SectionFirst(v, i);
    }
  }
  v.sectionIndex = static_cast<uint16_t>(n);
  return SectionFirst(v, n);
}

uint16_t SectionEnd(ViewerState& v) {
  const int n = SectionCount(v);
  const uint16_t last = InsideBook(v, v.lineCount);
  if (n == 0) return last;
  if (v.topLine < SectionFirst(v, 1)) {
    if (n == 1) return last;
    return InsideBook(v, std::min<int>(SectionFirst(v, 2) - 1, last));
  }
  for (int i = 1; i < n; ++i) {
    if (SectionFirst(v, i + 1) > v.topLine) {
      return InsideBook(v, std::min<int>(SectionFirst(v, i + 1) - 1, last));
    }
  }
  return last;
}

}  // namespace tome
