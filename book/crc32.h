// The CRC-32 of zlib and IEEE 802.3 (reflected polynomial EDB88320h,
// initial value and final xor FFFFFFFFh), as the book trailer stores it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tome {

// The CRC of `data`; with `previous` the CRC of the bytes before it, the CRC
// of both together, so a long run can be taken piece by piece.
uint32_t Crc32(const uint8_t* data, size_t length, uint32_t previous = 0);

}  // namespace tome
