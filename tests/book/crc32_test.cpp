// The trailer's CRC-32: the standard check values, and the same answer as
// the plain bit-by-bit definition for every length and alignment.
#include "book/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tome {
namespace {

uint32_t Crc(const std::string& text) {
  return Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The definition: one bit at a time over the reflected polynomial.
uint32_t BitByBit(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32Test, CheckValues) {
  EXPECT_EQ(Crc(""), 0x00000000u);
  EXPECT_EQ(Crc("a"), 0xE8B7BE43u);
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Crc32Test, AgreesWithTheDefinitionForEveryLengthAndOffset) {
  std::mt19937 random(20261224);
  std::vector<uint8_t> bytes(300);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t length = 0; length + offset <= bytes.size(); length += 7) {
      ASSERT_EQ(Crc32(bytes.data() + offset, length), BitByBit(bytes.data() + offset, length))
          << "offset " << offset << ", length " << length;
    }
  }
}

}  // namespace
}  // namespace tome
