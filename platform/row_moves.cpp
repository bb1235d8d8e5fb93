#include "platform/row_moves.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cell_bits.h"

namespace tome {

namespace {

// A hash of one row's cells, to find equal rows without comparing them all:
// sixteen bytes at a time with SSE2, each step shifting the ones before it,
// so that like pieces in other places give other hashes.
uint64_t RowHash(const uint8_t* row) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
#if defined(__SSE2__)
  __m128i sum = _mm_setzero_si128();
  for (int i = 0; i < kRowBytes; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    sum = _mm_xor_si128(_mm_add_epi64(sum, _mm_slli_epi64(sum, 5)), bytes);
  }
  uint64_t halves[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sum);
  const uint64_t hash = (halves[0] ^ halves[1] * kMix) * kMix;
#else
  uint64_t hash = 0;
  for (int i = 0; i < kRowBytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, row + i, 8);
    hash = (hash ^ word) * kMix;
  }
#endif
  return hash ^ (hash >> 29);
}

// Cells of a row that show a character: not 00h, 20h or FFh. Four cells at
// a time, each character in a 16-bit lane of its own: a lane is not zero
// when adding 7FFFh to it sets its top bit, and the lanes' counts are
// summed once at the end.
int TextCells(const uint8_t* row) {
  constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kBlank = 0x0020002000200020ull;
  constexpr uint64_t kCarry = 0x7FFF7FFF7FFF7FFFull, kTop = 0x8000800080008000ull;
  auto nonZero = [&](uint64_t lanes) { return (lanes + kCarry) & kTop; };
  uint64_t counts = 0;  // one count a lane, at most kRowBytes / 8 each
  for (int i = 0; i < kRowBytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, row + i, 8);
    if constexpr (std::endian::native == std::endian::big) word >>= 8;
    const uint64_t characters = word & kLanes;  // the cells' first bytes
    counts += (nonZero(characters) & nonZero(characters ^ kBlank) & nonZero(characters ^ kLanes)) >> 15;
  }
  return static_cast<int>((counts * 0x0001000100010001ull) >> 48);
}

}  // namespace

RowMove FindRowMove(const ScreenMemory& before, const ScreenMemory& after) {
  if (before.rows != after.rows || before.blink != after.blink) return {};
  const int rows = after.rows;
  const uint8_t* old = before.bytes.data();
  const uint8_t* now = after.bytes.data();
  uint64_t oldHash[kMaxScreenRows], newHash[kMaxScreenRows];
  // The old rows by hash, so that a new row meets only the old rows that
  // may be equal to it: chains through `nextOld`, in ascending order, from
  // a slot of the hash's low bits.
  constexpr int kSlots = 64;
  int8_t firstOld[kSlots], nextOld[kMaxScreenRows];
  std::fill(firstOld, firstOld + kSlots, static_cast<int8_t>(-1));
  for (int r = 0; r < rows; ++r) newHash[r] = RowHash(now + r * kRowBytes);
  for (int s = rows - 1; s >= 0; --s) {
    oldHash[s] = RowHash(old + s * kRowBytes);
    int8_t& first = firstOld[oldHash[s] % kSlots];
    nextOld[s] = first;
    first = static_cast<int8_t>(s);
  }
  // Row r of the new screen is row s of the old one, as far as their hashes
  // tell: two rows that differ but hash alike would cost bytes, never a
  // wrong screen, as the flush compares the rows it moved before it skips them.
  auto same = [&](int r, int s) { return newHash[r] == oldHash[s]; };
  // What a new row gains when it comes from elsewhere: its text cells, or
  // nothing when it is already in place. Counted once, when first asked.
  int gain[kMaxScreenRows];
  std::fill(gain, gain + rows, -1);
  auto gainOf = [&](int r) {
    if (gain[r] < 0) gain[r] = same(r, r) ? 0 : TextCells(now + r * kRowBytes);
    return gain[r];
  };

  RowMove best;
  int bestCells = 0;
  for (int r = 0; r < rows; ++r) {
    for (int s = firstOld[newHash[r] % kSlots]; s >= 0; s = nextOld[s]) {
      // Each block is measured once, from its first row.
      if (s == r || !same(r, s) || (r > 0 && s > 0 && same(r - 1, s - 1))) continue;
      int cells = 0, last = r;
      for (; last < rows && last + s - r < rows && same(last, last + s - r); ++last) {
        cells += gainOf(last);
      }
      if (cells > bestCells) {
        bestCells = cells;
        best = {r, last - 1, s - r};
      }
    }
  }
  return best;
}

}  // namespace tome
