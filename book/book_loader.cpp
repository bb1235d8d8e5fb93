#include "book/book_loader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace tome {

namespace {

constexpr uint32_t kMagicSize = 8;

uint32_t ReadLE32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void AppendLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Crc32(const uint8_t* data, uint32_t length) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, length));
}

LoadResult UseBuiltIn(BookImage& image, const uint8_t* builtIn, uint32_t builtInSize) {
  std::copy_n(builtIn, std::min(builtInSize, kImageSize), image.bytes.begin());
  return LoadResult::BuiltIn;
}

}  // namespace

LoadResult LoadBook(const std::string& executablePath, BookImage& image, const uint8_t* builtIn,
                    uint32_t builtInSize) {
  const std::optional<uint64_t> size = FileSize(executablePath);
  if (!size || *size < kTrailerSize) return UseBuiltIn(image, builtIn, builtInSize);
  const auto trailer = ReadFileRange(executablePath, *size - kTrailerSize, kTrailerSize);
  if (!trailer || std::memcmp(trailer->data(), kTrailerMagic, kMagicSize) != 0)
    return UseBuiltIn(image, builtIn, builtInSize);

  const uint32_t length = ReadLE32(trailer->data() + kMagicSize);
  const uint32_t crc = ReadLE32(trailer->data() + kMagicSize + 4);
  if (length != kImageSize || *size - kTrailerSize < length) return LoadResult::Damaged;
  const auto bytes = ReadFileRange(executablePath, *size - kTrailerSize - length, length);
  if (!bytes || Crc32(bytes->data(), length) != crc) return LoadResult::Damaged;
  std::copy(bytes->begin(), bytes->end(), image.bytes.begin());
  return LoadResult::Appended;
}

std::vector<uint8_t> MakeTrailer(const uint8_t* image, uint32_t length) {
  std::vector<uint8_t> trailer(kTrailerMagic, kTrailerMagic + kMagicSize);
  AppendLE32(trailer, length);
  AppendLE32(trailer, Crc32(image, length));
  return trailer;
}

}  // namespace tome
