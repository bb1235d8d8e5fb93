#include "book/book_image.h"

#include <algorithm>

namespace tome {

std::string BookImage::String(uint32_t at, int capacity) const {
  const int length = std::min<int>(bytes[at], capacity);
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
}

void BookImage::SetString(uint32_t at, int capacity, std::string_view text) {
  const int length = std::min<int>(static_cast<int>(text.size()), capacity);
  bytes[at] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, bytes.begin() + at + 1);
}

std::string_view BookImage::Phrase(uint8_t code) const {
  const uint8_t* p = phrases() + kPhraseSlot * (code - 127);
  const int length = std::min<int>(p[0], 6);
  return std::string_view(reinterpret_cast<const char*>(p + 1), length);
}

}  // namespace tome
