#include "book/book_loader.h"

#include <array>
#include <cstring>

#include "book/crc32.h"
#include "platform/files.h"

namespace tome {

uint32_t ReadLE32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

namespace {

constexpr uint32_t kMagicSize = 8;

void AppendLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

LoadResult ReadAppendedBook(const std::string& path, BookImage& image) {
  const std::optional<uint64_t> size = FileSize(path);
  if (!size) return LoadResult::Unreadable;
  if (*size < kTrailerSize) return LoadResult::BuiltIn;
  std::array<uint8_t, kTrailerSize> trailer;
  if (!ReadFileRangeInto(path, *size - kTrailerSize, trailer)) return LoadResult::Unreadable;
  if (std::memcmp(trailer.data(), kTrailerMagic, kMagicSize) != 0) return LoadResult::BuiltIn;

  const uint32_t length = ReadLE32(trailer.data() + kMagicSize);
  const uint32_t crc = ReadLE32(trailer.data() + kMagicSize + 4);
  if (length != kImageSize || *size - kTrailerSize < length) return LoadResult::Damaged;
  // Read straight into an image of its own: the book is held once.
  BookImage appended;
  if (!ReadFileRangeInto(path, *size - kTrailerSize - length, appended.bytes) ||
      Crc32(appended.bytes.data(), length) != crc)
    return LoadResult::Damaged;
  image = std::move(appended);
  return LoadResult::Appended;
}

LoadResult LoadBook(const std::string& executablePath, BookImage& image, const uint8_t* linked,
                    bool linkedIsBound) {
  LoadResult result = ReadAppendedBook(executablePath, image);
  if (result == LoadResult::Unreadable && linkedIsBound) result = LoadResult::BuiltIn;
  // An image already reading `linked` in place keeps its descriptor copy.
  if (result == LoadResult::BuiltIn && !image.ReadsInPlace(linked))
    image = BookImage::InPlace(linked);
  return result;
}

std::vector<uint8_t> MakeTrailer(const uint8_t* image, uint32_t length) {
  std::vector<uint8_t> trailer(kTrailerMagic, kTrailerMagic + kMagicSize);
  AppendLE32(trailer, length);
  AppendLE32(trailer, Crc32(image, length));
  return trailer;
}

}  // namespace tome
