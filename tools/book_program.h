// The book image linked into a tome viewer, as tomebind finds it in the
// program's file: a 16-byte header ("TOMEIMG", a zero byte, the image length
// and the bound flag, little-endian; written by data/builtin_book.S.in) right
// in front of the image. A book written there lives in the program's
// read-only data, which stripping keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "book/book_image.h"

namespace tome {

constexpr uint32_t kLinkedHeaderSize = 16;

struct LinkedImage {
  size_t offset = 0;   // of the image in the file
  bool bound = false;  // another book written in place of the built-in one
};

// The one linked image of a viewer program; nullopt when there is none or
// more than one header matches.
std::optional<LinkedImage> FindLinkedImage(std::span<const uint8_t> program);

// Writes `image` in place of the linked image at `at` and marks it bound.
void BindInPlace(std::vector<uint8_t>& program, const LinkedImage& at, const BookImage& image);

}  // namespace tome
