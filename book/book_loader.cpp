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

// Where a file's appended image starts and the CRC its trailer gives for it.
struct Trailer {
  LoadResult result = LoadResult::BuiltIn;  // Appended when the trailer is sound
  uint64_t imageAt = 0;
  uint32_t crc = 0;
};

// Reads and checks the trailer of the file at `path` (not yet the CRC).
Trailer ReadTrailer(const std::string& path) {
  Trailer t;
  const std::optional<uint64_t> size = FileSize(path);
  if (!size) return {LoadResult::Unreadable};
  if (*size < kTrailerSize) return t;
  std::array<uint8_t, kTrailerSize> trailer;
  if (!ReadFileRangeInto(path, *size - kTrailerSize, trailer)) return {LoadResult::Unreadable};
  if (std::memcmp(trailer.data(), kTrailerMagic, kMagicSize) != 0) return t;

  const uint32_t length = ReadLE32(trailer.data() + kMagicSize);
  t.crc = ReadLE32(trailer.data() + kMagicSize + 4);
  if (length != kImageSize || *size - kTrailerSize < length) return {LoadResult::Damaged};
  t.result = LoadResult::Appended;
  t.imageAt = *size - kTrailerSize - length;
  return t;
}

}  // namespace

LoadResult ReadAppendedBook(const std::string& path, BookImage& image) {
  const Trailer t = ReadTrailer(path);
  if (t.result != LoadResult::Appended) return t.result;
  // Read straight into an image of its own: the book is held once.
  BookImage appended;
  if (!ReadFileRangeInto(path, t.imageAt, appended.bytes) ||
      Crc32(appended.bytes.data(), kImageSize) != t.crc)
    return LoadResult::Damaged;
  image = std::move(appended);
  return LoadResult::Appended;
}

LoadResult MapAppendedBook(const std::string& path, BookImage& image) {
  const Trailer t = ReadTrailer(path);
  if (t.result != LoadResult::Appended) return t.result;
  // The CRC is taken through a small buffer: the image is not copied into
  // the heap to be checked.
  uint32_t crc = 0;
  if (!ReadFileRangeInPieces(path, t.imageAt, kImageSize,
                             [&crc](std::span<const uint8_t> piece) {
                               crc = Crc32(piece.data(), piece.size(), crc);
                             }) ||
      crc != t.crc)
    return LoadResult::Damaged;
  std::shared_ptr<const uint8_t> mapped = MapFileRange(path, t.imageAt, kImageSize);
  if (!mapped) return ReadAppendedBook(path, image);  // a file that cannot be mapped is read
  image = BookImage::InPlace(std::move(mapped));
  return LoadResult::Appended;
}

LoadResult LoadBook(const std::string& executablePath, BookImage& image, const uint8_t* linked,
                    bool linkedIsBound) {
  LoadResult result = MapAppendedBook(executablePath, image);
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
