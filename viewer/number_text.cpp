/*
 * Right-aligns numbers: 42 at width 5 gets three blanks in front.
 */
#include "viewer/number_text.h"

namespace tome {

std::string NumberText(uint16_t value, int width) {
  std::string digits = std::to_string(value);
  const int pad = width - static_cast<int>(digits.size());
  return pad > 0 ? std::string(pad, ' ') + digits : digits;
}

}  // namespace tome
