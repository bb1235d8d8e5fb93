/*
 * Tests whether a byte is a phrase or style code by reading one bit of a 256-bit set built at
 * compile time.
 */
#include "book/line_codes.h"

#include <initializer_list>

namespace tome {

namespace {

// A set of byte values, one bit each.
struct ByteSet {
  uint64_t words[4] = {0, 0, 0, 0};

  // The top two bits of c pick the word, the low six the bit: 175 sets bit 47 of word 2. c must
  // stay below 256.
  constexpr void Add(unsigned c) { words[c >> 6] |= uint64_t{1} << (c & 63); }
  constexpr bool Has(uint8_t c) const { return (words[c >> 6] >> (c & 63)) & 1; }
};

constexpr ByteSet MakePhraseCodes() {
  ByteSet set;
  for (unsigned c = 127; c <= 254; ++c) set.Add(c);
  return set;
}

constexpr ByteSet MakeStyleCodes() {
  ByteSet set;
  for (unsigned c : {kEmph3On, kEmph3Off, kEmph1Off, kEmph1On, kEmph2On, kEmph2Off}) set.Add(c);
  return set;
}

constexpr ByteSet kPhraseCodes = MakePhraseCodes();
constexpr ByteSet kStyleCodes = MakeStyleCodes();

}  // namespace

bool IsPhraseCode(uint8_t c) {
  return kPhraseCodes.Has(c);
}
bool IsStyleCode(uint8_t c) {
  return kStyleCodes.Has(c);
}

}  // namespace tome
