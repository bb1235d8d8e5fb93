// Decimal numbers as the bars, search and printing show them.
#pragma once

#include <cstdint>
#include <string>

namespace tome {

// The digits of value, preceded by as many blanks as make the text width
// characters long; a longer number is never cut.
std::string NumberText(uint16_t value, int width);

// The same written at `at`, for a `width` wide enough for the number: a
// field built in place, without a string.
void PutNumber(uint16_t value, char* at, int width);

}  // namespace tome
