/*
 * Turns 16-bit numbers into right-aligned decimal text: NumberText sizes a blank string and
 * PutNumber fills it from the last cell leftwards.
 */
#include "viewer/number_text.h"

#include <algorithm>

namespace tome {

std::string NumberText(uint16_t value, int width) {
  int digits = 1;
  for (uint16_t rest = value / 10; rest != 0; rest /= 10) ++digits;
  std::string text(static_cast<size_t>(std::max(width, digits)), ' ');
  PutNumber(value, text.data(), static_cast<int>(text.size()));
  return text;
}

void PutNumber(uint16_t value, char* at, int width) {
  for (int i = width - 1; i >= 0; --i) {
    // The last cell takes a digit even for 0, so 0 in width 3 gives two blanks and "0".
    at[i] = i == width - 1 || value != 0 ? static_cast<char>('0' + value % 10) : ' ';
    value = static_cast<uint16_t>(value / 10);
  }
}

}  // namespace tome
