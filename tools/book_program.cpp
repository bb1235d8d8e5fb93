/*
 * Locates the book image linked into a viewer program's bytes and replaces it without changing the
 * program's length. The search checks that header and image lie wholly inside the bytes. The
 * replacement relies on that, so it needs a position found in the same buffer.
 */
#include "tools/book_program.h"

#include <algorithm>
#include <cstring>

#include "book/book_loader.h"

namespace tome {

namespace {

constexpr uint8_t kLinkedMagic[8] = {'T', 'O', 'M', 'E', 'I', 'M', 'G', 0};
constexpr uint32_t kBoundAt = 12;  // of the flag in the header

}  // namespace

std::optional<LinkedImage> FindLinkedImage(std::span<const uint8_t> program) {
  std::optional<LinkedImage> found;
  auto from = program.begin();
  while (true) {
    from = std::search(from, program.end(), std::begin(kLinkedMagic), std::end(kLinkedMagic));
    if (from == program.end()) break;
    const size_t at = static_cast<size_t>(from - program.begin());
    // Steps one byte on, so that a rejected match isn't found again.
    ++from;
    if (program.size() - at < kLinkedHeaderSize + kImageSize) continue;
    const uint8_t* header = program.data() + at;
    const uint32_t bound = ReadLE32(header + kBoundAt);
    // The magic alone may occur elsewhere in a program, so length and flag must fit too.
    if (ReadLE32(header + 8) != kImageSize || bound > 1) continue;
    if (found) return std::nullopt;  // two candidates: not knowing which, take neither
    found = LinkedImage{at + kLinkedHeaderSize, bound == 1};
  }
  return found;
}

void BindInPlace(std::vector<uint8_t>& program, const LinkedImage& at, const BookImage& image) {
  std::copy(image.bytes.begin(), image.bytes.end(), program.begin() + at.offset);
  uint8_t* bound = program.data() + at.offset - kLinkedHeaderSize + kBoundAt;
  const uint8_t one[4] = {1, 0, 0, 0};
  std::memcpy(bound, one, sizeof one);
}

}  // namespace tome
