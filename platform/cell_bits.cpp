#include "platform/cell_bits.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tome {

// Rows are read as words, the first cell in the low bits.
static_assert(std::endian::native == std::endian::little);

namespace {

// Set bits of a word, without a call where the processor has no instruction for it.
int BitCount(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

}  // namespace

int CellCount(CellBits bits) {
  return BitCount(static_cast<uint64_t>(bits)) + BitCount(static_cast<uint64_t>(bits >> 64));
}

CellBits ChangedCells(const uint8_t* before, const uint8_t* after) {
#if defined(__SSE2__)
  // The cells' comparisons packed to a byte each, and a bit taken from each.
  auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto sixteen = [&](int group) {
    const uint8_t* was = before + group * 32;
    const uint8_t* now = after + group * 32;
    const __m128i same = _mm_packs_epi16(_mm_cmpeq_epi16(load(was), load(now)),
                                         _mm_cmpeq_epi16(load(was + 16), load(now + 16)));
    return static_cast<uint64_t>(~_mm_movemask_epi8(same) & 0xFFFF);
  };
  const uint64_t low = sixteen(0) | sixteen(1) << 16 | sixteen(2) << 32 | sixteen(3) << 48;
  return static_cast<CellBits>(sixteen(4)) << 64 | low;
#else
  return ChangedCellsByWords(before, after);
#endif
}

// A 16-bit lane of the difference is non-zero exactly when its top bit
// comes out set, and a multiplication gathers the four top bits.
CellBits ChangedCellsByWords(const uint8_t* before, const uint8_t* after) {
  auto four = [&](int word) {
    uint64_t was, now;
    std::memcpy(&was, before + word * 8, 8);
    std::memcpy(&now, after + word * 8, 8);
    const uint64_t x = was ^ now;
    const uint64_t top =
        (((x & 0x7FFF7FFF7FFF7FFFull) + 0x7FFF7FFF7FFF7FFFull) | x) & 0x8000800080008000ull;
    return ((top >> 15) * 0x0001000200040008ull) >> 48 & 0xF;
  };
  uint64_t low = 0, high = 0;
  for (int word = 0; word < 16; ++word) low |= four(word) << (word * 4);
  for (int word = 16; word < kRowBytes / 8; ++word) high |= four(word) << (word * 4 - 64);
  return static_cast<CellBits>(high) << 64 | low;
}

bool OneAttribute(const uint8_t* row) {
#if defined(__SSE2__)
  // The attribute bytes compared sixteen bytes (eight cells) at a time.
  const __m128i attributes = _mm_set1_epi16(static_cast<int16_t>(row[1] << 8));
  const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  for (int i = 0; i < kRowBytes; i += 16) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i same = _mm_cmpeq_epi16(_mm_and_si128(cells, high), attributes);
    if (_mm_movemask_epi8(same) != 0xFFFF) return false;
  }
  return true;
#else
  for (int i = 3; i < kRowBytes; i += 2) {
    if (row[i] != row[1]) return false;
  }
  return true;
#endif
}

void TextKeys(const uint8_t* row, uint32_t attributeKey, uint32_t blankKey,
              uint32_t (&keys)[kScreenColumns]) {
#if defined(__SSE2__)
  // Eight cells at a time: each character widened to 32 bits and moved to
  // bits 16 to 23, or the blank key where it is a blank.
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i space = _mm_set1_epi16(' ');
  const __m128i zero = _mm_setzero_si128();
  const __m128i blank = _mm_set1_epi32(static_cast<int32_t>(blankKey));
  const __m128i attribute = _mm_set1_epi32(static_cast<int32_t>(attributeKey));
  for (int column = 0; column < kScreenColumns; column += 8) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + column * 2));
    const __m128i characters = _mm_and_si128(cells, low);
    const __m128i isBlank = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(characters, space), _mm_cmpeq_epi16(characters, zero)),
        _mm_cmpeq_epi16(characters, low));
    for (int half = 0; half < 2; ++half) {
      const __m128i wide =
          half ? _mm_unpackhi_epi16(characters, zero) : _mm_unpacklo_epi16(characters, zero);
      const __m128i blanks =
          half ? _mm_unpackhi_epi16(isBlank, isBlank) : _mm_unpacklo_epi16(isBlank, isBlank);
      const __m128i key =
          _mm_or_si128(_mm_or_si128(_mm_andnot_si128(blanks, _mm_slli_epi32(wide, 16)),
                                    _mm_and_si128(blanks, blank)),
                       attribute);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(keys + column + half * 4), key);
    }
  }
#else
  for (int column = 0; column < kScreenColumns; ++column) {
    const uint8_t c = row[column * 2];
    keys[column] = (IsBlankCharacter(c) ? blankKey : static_cast<uint32_t>(c) << 16) | attributeKey;
  }
#endif
}

namespace {

// A set of 80 columns from one mask of four columns for each group of four
// (group g holds columns 4g .. 4g + 3), built in two words by constant shifts.
template <typename FourColumns>
CellBits FromGroupsOfFour(FourColumns four) {
  uint64_t low = 0, high = 0;
  for (int group = 0; group < 16; ++group) low |= static_cast<uint64_t>(four(group)) << (group * 4);
  for (int group = 16; group < kScreenColumns / 4; ++group) {
    high |= static_cast<uint64_t>(four(group)) << (group * 4 - 64);
  }
  return static_cast<CellBits>(high) << 64 | low;
}

#if defined(__SSE2__)
// A set of 80 columns from comparisons of four keys at a time (all ones in
// a key's lane where it is alike), packed to a mask sixteen columns at a time.
template <typename FourAlike>
CellBits AlikeBySixteen(FourAlike alike) {
  CellBits bits = 0;
  for (int column = 0; column < kScreenColumns; column += 16) {
    const __m128i low = _mm_packs_epi32(alike(column), alike(column + 4));
    const __m128i high = _mm_packs_epi32(alike(column + 8), alike(column + 12));
    bits |= static_cast<CellBits>(_mm_movemask_epi8(_mm_packs_epi16(low, high)) & 0xFFFF) << column;
  }
  return bits;
}

__m128i LoadKeys(const uint32_t* keys) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys));
}
#endif

}  // namespace

CellBits KeysDiffer(const uint32_t* a, const uint32_t* b) {
#if defined(__SSE2__)
  return ~AlikeBySixteen([&](int column) {
    return _mm_cmpeq_epi32(LoadKeys(a + column), LoadKeys(b + column));
  }) & CellsUpTo(kScreenColumns - 1);
#else
  return FromGroupsOfFour([&](int group) -> unsigned {
    unsigned differ = 0;
    for (int i = 0; i < 4; ++i) differ |= (a[group * 4 + i] != b[group * 4 + i]) << i;
    return differ;
  });
#endif
}

CellBits KeysLike(const uint32_t* keys, uint32_t key) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi32(static_cast<int>(key));
  return AlikeBySixteen(
      [&](int column) { return _mm_cmpeq_epi32(LoadKeys(keys + column), wanted); });
#else
  return FromGroupsOfFour([&](int group) -> unsigned {
    unsigned like = 0;
    for (int i = 0; i < 4; ++i) like |= (keys[group * 4 + i] == key) << i;
    return like;
  });
#endif
}

CellBits KeysRepeat(const uint32_t* keys) {
  return FromGroupsOfFour([&](int group) -> unsigned {
    const int column = group * 4;
#if defined(__SSE2__)
    // Each key against the next, four at a time while the next stays in the row.
    if (column + 4 < kScreenColumns) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + column));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + column + 1));
      return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
    }
#endif
    unsigned repeat = 0;
    for (int i = 0; i < 4 && column + i + 1 < kScreenColumns; ++i) {
      repeat |= (keys[column + i] == keys[column + i + 1]) << i;
    }
    return repeat;
  });
}

CellBits PrintableCells(const uint8_t* row) {
  CellBits printable = 0;
#if defined(__SSE2__)
  // The characters (the low byte of each cell) compared eight cells at a
  // time, the results packed to a byte a cell.
  const __m128i low = _mm_set1_epi16(0x00FF);
  auto eight = [&](int column) {
    const __m128i c =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + column * 2)), low);
    return _mm_and_si128(_mm_cmpgt_epi16(c, _mm_set1_epi16(0x1F)),
                         _mm_cmplt_epi16(c, _mm_set1_epi16(0x7F)));
  };
  for (int column = 0; column < kScreenColumns; column += 16) {
    const int bits = _mm_movemask_epi8(_mm_packs_epi16(eight(column), eight(column + 8)));
    printable |= static_cast<CellBits>(bits) << column;
  }
#else
  for (int column = 0; column < kScreenColumns; ++column) {
    const uint8_t c = row[column * 2];
    if (c >= 0x20 && c <= 0x7E) printable |= CellBits{1} << column;
  }
#endif
  return printable;
}

void CharactersOf(const uint8_t* row, int from, int to, char* out) {
  int column = from;
#if defined(__SSE2__)
  // Eight cells at a time: the low byte of each 16-bit cell, packed.
  const __m128i low = _mm_set1_epi16(0x00FF);
  for (; column + 8 <= to; column += 8) {
    const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + column * 2));
    const __m128i packed = _mm_packus_epi16(_mm_and_si128(cells, low), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (column - from)), packed);
  }
#endif
  for (; column < to; ++column) out[column - from] = static_cast<char>(row[column * 2]);
}

int BlankTail(const uint8_t* row) {
  const uint8_t attribute = row[kRowBytes - 1];
  auto blankLike = [&](int column) {
    return IsBlankCharacter(row[column * 2]) && row[column * 2 + 1] == attribute;
  };
  // Four spaces at a time first, the usual tail.
  const uint64_t spaces = 0x0001000100010001ull * (' ' | attribute << 8);
  int tail = kScreenColumns;
  for (uint64_t word; tail >= 4; tail -= 4) {
    std::memcpy(&word, row + (tail - 4) * 2, 8);
    if (word != spaces) break;
  }
  while (tail > 0 && blankLike(tail - 1)) --tail;
  return tail;
}

}  // namespace tome
