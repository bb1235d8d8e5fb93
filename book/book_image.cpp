/*
 * Strings and phrases are a length byte followed by characters, and clamping that length keeps
 * reads and writes inside the slot.
 */
#include "book/book_image.h"

#include <algorithm>

namespace tome {

std::string BookImage::String(uint32_t at, int capacity) const {
  const uint8_t* p = At(at);
  const int length = std::min<int>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

void BookImage::SetString(uint32_t at, int capacity, std::string_view text) {
  const int length = std::min<int>(static_cast<int>(text.size()), capacity);
  SetByte(at, static_cast<uint8_t>(length));
  // Bytes past the new length keep their old values.
  for (int i = 0; i < length; ++i) SetByte(at + 1 + i, static_cast<uint8_t>(text[i]));
}

std::string_view BookImage::Phrase(uint8_t code) const {
  // Code 127 is slot 0 and 254 is slot 127, at byte 889; the view returned points into the image's
  // own storage.
  const uint8_t* p = phrases() + kPhraseSlot * (code - 127);
  const int length = std::min<int>(p[0], 6);
  return std::string_view(reinterpret_cast<const char*>(p + 1), length);
}

}  // namespace tome
