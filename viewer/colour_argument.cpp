// The colour schemes in force at start-up: the book's, then the one named on
// the command line.
#include "viewer/colour_argument.h"

#include <cstdint>
#include <string>

#include "screen/console.h"
#include "screen/primitives.h"
#include "viewer/colour_schemes.h"

namespace tome {

namespace {

constexpr int kLastScheme = 18;
constexpr size_t kArgumentChars = 6;  // only the first six characters count

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Converts a whole text to a number: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits. Returns 0 when the whole text
// is a number, else the position (from 1) of the first character that is
// not part of one.
uint16_t ConvertNumber(const std::string& text, long& value) {
  value = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  const size_t firstDigit = i;
  for (; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0 || d >= base) return static_cast<uint16_t>(i + 1);
    value = value * base + d;
  }
  if (i == firstDigit) return static_cast<uint16_t>(i + 1);  // no digits at all
  if (negative) value = -value;
  return 0;
}

// The display is already set up (blinking off, cursor hidden); it is given
// back before the program ends, and the two lines stay on the screen.
void RefuseArgument(ViewerState& v) {
  ConsoleWriteLine(v.screen, "");
  ConsoleWriteLine(v.screen, "Valid colours 0.." + std::to_string(kLastScheme));
  BlinkOn(v.screen, v.videoClass);
  CursorOn(v.screen);
  v.screen.platform.EndProgram(0);
}

}  // namespace

bool IsSchemeArgument(const std::string& argument) {
  long scheme = 0;
  return ConvertNumber(argument.substr(0, kArgumentChars), scheme) == 0;
}

void SetUpColours(ViewerState& v, const std::vector<std::string>& args) {
  if (IsColourDisplay(v.screen)) {
    ApplyColourScheme(v, v.book.Byte(offset::kSchemeNumber));
  } else {
    ApplyColourScheme(v, 0);
  }
  if (args.size() != 1) return;  // none, or two or more: the book's scheme stays

  long scheme = 0;
  v.argStatus = ConvertNumber(args[0].substr(0, kArgumentChars), scheme);
  if (v.argStatus != 0 || scheme < 0 || scheme > kLastScheme) {
    RefuseArgument(v);  // ends the program
    return;
  }
  ApplyColourScheme(v, static_cast<uint8_t>(scheme));
}

}  // namespace tome
