// Placing the stored lines in text block A and text block B and filling in
// the line table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "tools/diagnostics.h"

namespace tome {

struct StoredLine {
  const SourcePlace* place;  // the line's in the source, which outlives this
  std::string bytes;         // without the carriage return
};

// How lines fall into the two blocks: block A takes lines until the next one
// does not fit, block B the rest.
struct BlockFit {
  bool fits = true;
  size_t split = 0;        // lines in block A
  size_t used[2] = {0, 0};  // bytes used in each block, line ends included
  size_t firstMissing = 0;  // when it does not fit: the first line that has no room
  size_t overflow = 0;      // and the bytes by which the lines exceed the room left
};

BlockFit FitBlocks(const std::vector<StoredLine>& lines);

// Lays the lines (text lines, then menu-picture lines) back to back into
// block A until the next one does not fit, then into block B; writes their
// offsets, `splitLine` and `lastStoredLine`, and blanks after the last line
// of each block. Fails, naming the line, when the lines exceed the line
// table or both blocks.
bool LayOutBlocks(const std::vector<StoredLine>& lines, BookImage& image, Diagnostics& diag);

// The "too large" message for lines that do not fit.
bool ReportTooLarge(const std::vector<StoredLine>& lines, const BlockFit& fit, Diagnostics& diag);

}  // namespace tome
