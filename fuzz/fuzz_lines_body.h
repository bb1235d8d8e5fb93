// The line-reader fuzz harness, shared by the libFuzzer target and the test
// that replays the saved inputs of fuzz/corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tome {

// Builds a book image from arbitrary bytes and runs every line reader on its
// lines. Input layout: line count (LE16), split line (LE16), flags (bit 0
// phrase coding, bit 1 block B's bytes at the end of the block, bit 2 the
// last 1,024 bytes of each block hold the fill byte), hidden character,
// text attribute, the fill byte (doubled, also the offset of lines past k),
// a count k (up to 32) and k LE16 offsets of lines 1..k; the bytes after
// that, halved, go into block A and block B. The other block bytes are
// carriage returns. Returns an empty string, or a
// description of the first broken invariant.
std::string RunLineReaders(const uint8_t* data, size_t size);

}  // namespace tome
