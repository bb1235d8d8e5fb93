// The book's section table as the viewer reads it.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace tome {

// sectionCount, read as at most 140 (the table's size).
int SectionCount(const ViewerState& v);
// first(i): the first line of section i (1..SectionCount), kept inside the
// book (1..lineCount) whatever the table holds.
uint16_t SectionFirst(const ViewerState& v, int i);
// The first line of the section that holds topLine (sectionIndex is set to
// that section, 0 before the first one), and its last line.
uint16_t SectionStart(ViewerState& v);
uint16_t SectionEnd(ViewerState& v);

}  // namespace tome
