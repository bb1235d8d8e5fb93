// Colours in a book source: "yellow/blue" (foreground/background by name)
// or an attribute number such as 0x1E or 30.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tome {

// The colour number 0..15 of a name ("light-grey", "lightgray", ...).
std::optional<uint8_t> ColourNumber(std::string_view name);

// An attribute byte: foreground in the low nibble, background in the high.
std::optional<uint8_t> ParseAttribute(std::string_view text);

// Why `text` is not a colour, naming what is wrong in it and the names that
// exist.
std::string ColourProblem(const std::string& text);

// A whole number in 0..max, decimal or 0x-hexadecimal.
std::optional<unsigned> ParseNumber(std::string_view text, unsigned max);

}  // namespace tome
