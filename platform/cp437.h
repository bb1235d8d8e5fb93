// Code page 437 and Unicode: the glyph of every one of the 256 codes,
// including the graphics of 01h-1Fh and 7Fh; and how a terminal without
// UTF-8 comes nearest to them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tome {

// The Unicode code point shown for a CP437 code. 00h and FFh show as a blank.
char32_t Cp437ToUnicode(uint8_t code);
// The same as UTF-8 bytes.
std::string Cp437ToUtf8(uint8_t code);
// A whole CP437 string as UTF-8.
std::string Cp437StringToUtf8(std::string_view text);
// The ASCII character (20h-7Eh) nearest to a code's glyph: the letter
// without its accent, "+" "-" "|" for lines and corners, and so on.
char Cp437ToAscii(uint8_t code);
// The VT100 graphic character (as terminfo acsc names them: "q" a
// horizontal line, "l" a top left corner, "a" a checker board ...) that
// draws a code's glyph, double lines as single ones; 0 when there is none.
char Cp437ToVt100Graphic(uint8_t code);
// The CP437 code of a Unicode code point, or -1 when it has none. Control
// characters 00h-1Fh and 7Fh map to themselves; the graphics glyphs of those
// codes (U+263A ... and U+2302) map to their codes too.
int UnicodeToCp437(char32_t codePoint);
// A UTF-8 text in code page 437, each character without a CP437 form as "?".
// False, and `out` undefined, when the bytes are not valid UTF-8.
bool Utf8ToCp437(std::string_view bytes, std::string& out);

}  // namespace tome
