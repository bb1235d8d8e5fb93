/*
 * Turns the colours written in a book source into attribute bytes and words the message for a text
 * that is none. A slash picks the form: with one, both sides are looked up in a shared table of
 * names; without one, the whole text is read as a number up to 255. Parsing fails with an empty
 * optional, and the message is built separately from the same text.
 */
#include "tools/colour_names.h"

#include <cctype>
#include <string>

#include "tools/diagnostics.h"

namespace tome {

namespace {

// The index is the colour number, so the order is fixed: blue is 1, yellow 14.
constexpr std::string_view kNames[16] = {"black",     "blue",          "green",       "cyan",
                                         "red",       "magenta",       "brown",       "light-grey",
                                         "dark-grey", "light-blue",    "light-green", "light-cyan",
                                         "light-red", "light-magenta", "yellow",      "white"};

// Lower case, without "-", "_" and blanks, "gray" read as "grey".
std::string Normalised(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(c));
  if (const size_t at = out.find("gray"); at != std::string::npos) out.replace(at, 4, "grey");
  return out;
}

}  // namespace

std::optional<uint8_t> ColourNumber(std::string_view name) {
  const std::string wanted = Normalised(name);
  // The table's names are normalised too, so Light_Gray and light-grey meet as "lightgrey".
  for (int i = 0; i < 16; ++i)
    if (Normalised(kNames[i]) == wanted) return static_cast<uint8_t>(i);
  return std::nullopt;
}

std::optional<unsigned> ParseNumber(std::string_view text, unsigned max) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // Eight digits fit 32 bits in either base, so value can't wrap before it is compared with max.
  // Leading zeros count as digits.
  if (text.empty() || text.size() > 8) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  if (value > max) return std::nullopt;
  return value;
}

std::string ColourProblem(const std::string& text) {
  std::string names;
  for (std::string_view name : kNames) names += (names.empty() ? "" : ", ") + std::string(name);
  const size_t slash = text.find('/');
  if (slash == std::string::npos)
    return "not a colour: " + Quote(text) +
           " (write foreground/background, as in yellow/blue, or an attribute number such as "
           "0x1E; the names are " + names + ")";
  // The first side that fails is reported; for "red/" that is the empty second one, shown as
  // "nothing".
  for (const std::string& part : {text.substr(0, slash), text.substr(slash + 1)})
    if (!ColourNumber(part))
      return "not a colour: " + (part.empty() ? "nothing" : Quote(part)) + " before or after the "
             "/ is no colour name; the names are " + names;
  return "not a colour: " + Quote(text);
}

std::optional<uint8_t> ParseAttribute(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    const auto number = ParseNumber(text, 255);
    if (!number) return std::nullopt;
    return static_cast<uint8_t>(*number);
  }
  const auto fg = ColourNumber(text.substr(0, slash));
  const auto bg = ColourNumber(text.substr(slash + 1));
  if (!fg || !bg) return std::nullopt;
  // yellow/blue gives 14 | (1 << 4) = 0x1E, or 30.
  return static_cast<uint8_t>(*fg | (*bg << 4));
}

}  // namespace tome
