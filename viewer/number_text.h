// Decimal numbers as the bars, search and printing show them.
#pragma once

#include <cstdint>
#include <string>

namespace tome {

// The digits of value, preceded by as many blanks as make the text width
// characters long; a longer number is never cut.
std::string NumberText(uint16_t value, int width);

}  // namespace tome
