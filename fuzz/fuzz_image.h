// Book images made from arbitrary bytes, for the fuzz harnesses that read
// books (the line readers, the viewer).
#pragma once

#include <cstddef>
#include <cstdint>

#include "book/book_image.h"

namespace tome {

// Arbitrary input bytes, taken from the front; past the end they read as 0.
struct FuzzInput {
  const uint8_t* data;
  size_t size;
  size_t next = 0;

  uint8_t Byte() { return next < size ? data[next++] : 0; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  size_t Left() const { return size > next ? size - next : 0; }
};

constexpr size_t kFuzzImageHeaderSize = 9;

// Builds a book image from the input's bytes, all of them used. Layout: line
// count (LE16), split line (LE16), flags (bit 0 phrase coding, bit 1 block
// B's bytes at the end of the block, bit 2 the last 1,024 bytes of each block
// hold the fill byte), hidden character, text attribute, the fill byte
// (doubled, also the offset of lines past k), a count k (up to 32) and k LE16
// offsets of lines 1..k; the bytes after that, halved, go into block A and
// block B. The other block bytes are carriage returns. `listed` is k.
void BuildFuzzImage(FuzzInput& in, BookImage& image, uint8_t& textAttr, int& listed);

// The line readers' invariants on every line of a book (empty when they hold).
std::string CheckBookLines(const BookImage& image);

}  // namespace tome
