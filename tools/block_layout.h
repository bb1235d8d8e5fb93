// Placing the stored lines in text block A and text block B and filling in
// the line table.
#pragma once

#include <string>
#include <vector>

#include "book/book_image.h"
#include "tools/diagnostics.h"

namespace tome {

struct StoredLine {
  SourcePlace place;
  std::string bytes;  // without the carriage return
};

// Lays the lines (text lines, then menu-picture lines) back to back into
// block A until the next one does not fit, then into block B; writes their
// offsets, `splitLine` and `lastStoredLine`, and blanks after the last line
// of each block. Fails, naming the line, when the lines exceed the line
// table or both blocks.
bool LayOutBlocks(const std::vector<StoredLine>& lines, BookImage& image, Diagnostics& diag);

}  // namespace tome
