#include "tools/block_layout.h"

#include <algorithm>

#include "book/line_reader.h"

namespace tome {

bool LayOutBlocks(const std::vector<StoredLine>& lines, BookImage& image, Diagnostics& diag) {
  if (lines.size() > static_cast<size_t>(kLinesMax))
    return diag.Fail(lines[kLinesMax].place, "the book has more than 16,800 lines");
  std::fill_n(image.bytes.begin() + kBlockAOffset, 2 * kBlockSize, ' ');
  uint32_t block = kBlockAOffset, used = 0;
  int splitLine = static_cast<int>(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const uint32_t size = static_cast<uint32_t>(lines[i].bytes.size()) + 1;
    if (used + size > kBlockSize) {
      if (block == kBlockBOffset)
        return diag.Fail(lines[i].place,
                         "the book is too large: its stored lines fill both text "
                         "blocks (2 x 64,512 bytes)");
      block = kBlockBOffset, used = 0;
      splitLine = static_cast<int>(i);
    }
    const int number = static_cast<int>(i) + 1;
    image.SetWord(offset::LineOffset(number), static_cast<uint16_t>(used));
    std::copy(lines[i].bytes.begin(), lines[i].bytes.end(), image.bytes.begin() + block + used);
    image.bytes[block + used + size - 1] = kCR;
    used += size;
  }
  image.SetWord(offset::kSplitLine, static_cast<uint16_t>(splitLine));
  image.SetWord(offset::kLastStoredLine, static_cast<uint16_t>(lines.size()));
  return true;
}

}  // namespace tome
