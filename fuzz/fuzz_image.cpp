#include "fuzz/fuzz_image.h"

#include <algorithm>

#include "book/line_reader.h"

namespace tome {

namespace {

constexpr int kMaxListedLines = 32;
constexpr uint32_t kTailSize = 1024;

}  // namespace

void BuildFuzzImage(FuzzInput& in, BookImage& image, uint8_t& textAttr, int& listed) {
  const uint16_t lineCount = in.Word();
  const uint16_t splitLine = in.Word();
  const uint8_t flags = in.Byte();
  const uint8_t hiddenChar = in.Byte();
  textAttr = in.Byte();
  // Unused block bytes are carriage returns, so that walks stay short; flag
  // bit 2 puts the fill byte in the last kTailSize bytes of each block, where
  // a walk can run into the block's end.
  const uint8_t fill = in.Byte();
  listed = std::min<int>(in.Byte(), kMaxListedLines);

  std::fill_n(image.bytes.data(), image.bytes.size(), kFillerByte);  // one memset
  image.SetWord(offset::kLineCount, lineCount);
  image.SetWord(offset::kSplitLine, splitLine);
  image.SetByte(offset::kPhraseCoding, flags & 1);
  image.SetByte(offset::kHiddenChar, hiddenChar);
  // Lines past k start at the offset made of two fill bytes.
  std::fill_n(image.bytes.begin() + offset::LineOffset(1), 2 * kLinesMax, fill);
  for (int n = 1; n <= listed; ++n) image.SetWord(offset::LineOffset(n), in.Word());

  // Phrases of 0 to 8 (read as at most 6) letters, never style codes.
  for (uint32_t i = 0; i < kPhraseCount; ++i) {
    uint8_t* slot = image.bytes.data() + kPhraseTableOffset + kPhraseSlot * i;
    slot[0] = i % 9;
    for (uint32_t j = 1; j < kPhraseSlot; ++j) slot[j] = 'a' + (i + j) % 26;
  }

  std::fill_n(image.bytes.begin() + kBlockAOffset, 2 * kBlockSize, kCR);
  if (flags & 4) {
    std::fill_n(image.bytes.begin() + kBlockBOffset - kTailSize, kTailSize, fill);
    std::fill_n(image.bytes.begin() + kPhraseTableOffset - kTailSize, kTailSize, fill);
  }
  const size_t rest = in.size > in.next ? in.size - in.next : 0;
  const size_t forA = std::min<size_t>((rest + 1) / 2, kBlockSize);
  const size_t forB = std::min<size_t>(rest - (rest + 1) / 2, kBlockSize);
  std::copy_n(in.data + in.next, forA, image.bytes.begin() + kBlockAOffset);
  const size_t atB = (flags & 2) ? kBlockSize - forB : 0;
  std::copy_n(in.data + in.next + (rest + 1) / 2, forB, image.bytes.begin() + kBlockBOffset + atB);
}

}  // namespace tome
