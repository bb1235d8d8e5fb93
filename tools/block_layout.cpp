/*
 * Fills two blocks with lines in order, without returning to the first once the second is open,
 * and writes them into the book image. FitBlocks just measures, so a caller can compare versions
 * of the lines before anything is written; LayOutBlocks measures again and copies by that split.
 * ReportTooLarge needs a fit whose `fits` is false, since `firstMissing` means nothing otherwise.
 */
#include "tools/block_layout.h"

#include <algorithm>
#include <cstring>

#include "book/line_reader.h"

namespace tome {

BlockFit FitBlocks(const std::vector<StoredLine>& lines) {
  BlockFit fit;
  fit.split = lines.size();
  int block = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t size = lines[i].bytes.size() + 1;
    if (fit.used[block] + size > kBlockSize) {
      if (block == 1) {
        fit.fits = false;
        fit.firstMissing = i;
        size_t rest = 0;
        for (size_t k = i; k < lines.size(); ++k) rest += lines[k].bytes.size() + 1;
        // The room still free in block B is taken off: with 64,500 bytes used and 50 to place, 50
        // - 12 = 38.
        fit.overflow = rest - (kBlockSize - fit.used[1]);
        return fit;
      }
      block = 1;
      fit.split = i;
    }
    fit.used[block] += size;
  }
  return fit;
}

bool ReportTooLarge(const std::vector<StoredLine>& lines, const BlockFit& fit, Diagnostics& diag) {
  return diag.Fail(*lines[fit.firstMissing].place,
                   "the book is too large: its stored lines take " + std::to_string(fit.overflow) +
                       " bytes more than the two text blocks hold (2 x 64,512 bytes); this "
                       "line is the first that does not fit");
}

bool LayOutBlocks(const std::vector<StoredLine>& lines, BookImage& image, Diagnostics& diag) {
  if (lines.size() > static_cast<size_t>(kLinesMax))
    return diag.Fail(*lines[kLinesMax].place, "the book has more than 16,800 lines");
  const BlockFit fit = FitBlocks(lines);
  if (!fit.fits) return ReportTooLarge(lines, fit, diag);
  std::fill_n(image.bytes.data() + kBlockAOffset, 2 * kBlockSize, ' ');
  uint32_t used = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Offsets count from the start of a line's own block, which keeps them within 16 bits.
    if (i == fit.split) used = 0;
    const uint32_t block = i < fit.split ? kBlockAOffset : kBlockBOffset;
    const int number = static_cast<int>(i) + 1;
    image.SetWord(offset::LineOffset(number), static_cast<uint16_t>(used));
    std::memcpy(image.bytes.data() + block + used, lines[i].bytes.data(), lines[i].bytes.size());
    used += static_cast<uint32_t>(lines[i].bytes.size());
    image.bytes[block + used++] = kCR;
  }
  // Lines are numbered from 1, so the count in block A is also its last line's number.
  image.SetWord(offset::kSplitLine, static_cast<uint16_t>(fit.split));
  image.SetWord(offset::kLastStoredLine, static_cast<uint16_t>(lines.size()));
  return true;
}

}  // namespace tome
