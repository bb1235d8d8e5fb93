#include "platform/row_moves.h"

#include <algorithm>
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

// Cells of a row that show a character: not 00h, 20h or FFh.
int TextCells(const uint8_t* row) {
  int count = 0;
  for (int i = 0; i < kRowBytes; i += 2) count += !IsBlankCharacter(row[i]);
  return count;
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
  // Row r of the new screen is row s of the old one.
  auto same = [&](int r, int s) {
    return newHash[r] == oldHash[s] &&
           std::memcmp(now + r * kRowBytes, old + s * kRowBytes, kRowBytes) == 0;
  };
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
