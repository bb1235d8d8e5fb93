#include "platform/cp437.h"

#include <algorithm>
#include <array>

#include "platform/utf8.h"

namespace tome {

namespace {

// The glyph of every code as the PC's character generator draws it. 00h and
// FFh (no glyph, and a no-break space) are drawn blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};

// The nearest ASCII character of every code from 80h on, and of 00h-1Fh
// and 7Fh; 20h-7Eh are themselves.
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"    // 80h: accented letters
    "EaAooouuyOUcLYPf"    // 90h: letters, money
    "aiounNao?--24!<>"    // A0h
    ".:#|++++++|+++++"    // B0h: shades, lines, corners
    "++++-++++++++=++"    // C0h
    "+++++++++++#####"    // D0h: corners, blocks
    "aBGpSsutFOOd8fen"    // E0h: Greek, infinity
    "=+><||/~o..vn2# ";   // F0h: maths; FFh a blank
constexpr char kAsciiLow[] = " oO*****#o#mf!!*><|!PS_|^v><L-^v";  // 00h-1Fh
static_assert(sizeof kAsciiHigh == 129 && sizeof kAsciiLow == 33);

// VT100 graphic characters for the line, block and symbol glyphs: code, graphic.
struct Graphic {
  uint8_t code;
  char vt100;
};
constexpr Graphic kGraphics[] = {
    // Single and double lines alike: | - and the corners and crossings.
    {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'},
    {0xDA, 'l'}, {0xD5, 'l'}, {0xD6, 'l'}, {0xC9, 'l'},
    {0xBF, 'k'}, {0xB8, 'k'}, {0xB7, 'k'}, {0xBB, 'k'},
    {0xC0, 'm'}, {0xD4, 'm'}, {0xD3, 'm'}, {0xC8, 'm'},
    {0xD9, 'j'}, {0xBE, 'j'}, {0xBD, 'j'}, {0xBC, 'j'},
    {0xC3, 't'}, {0xC6, 't'}, {0xC7, 't'}, {0xCC, 't'},
    {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB9, 'u'},
    {0xC2, 'w'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xCB, 'w'},
    {0xC1, 'v'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xCA, 'v'},
    {0xC5, 'n'}, {0xD8, 'n'}, {0xD7, 'n'}, {0xCE, 'n'},
    // Shades and blocks.
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'}, {0xFE, '0'},
    // Symbols the VT100 set has.
    {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF9, '~'}, {0xFA, '~'}, {0x07, '~'},
    {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},
    {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','},
};

// Characters that are not the glyphs above but that a reader means by one
// of these codes (look-alike letters from other alphabets).
struct Alias {
  char32_t codePoint;
  uint8_t code;
};
constexpr Alias kAliases[] = {
    {U'\u00A0', 0xFF},  // no-break space
    {U'\u03B2', 0xE1},  // Greek beta, drawn as sharp s
    {U'\u03BC', 0xE6},  // Greek mu
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2208', 0xEE},  // element of
    {U'\u03D5', 0xED},  // phi symbol
};

// The codes of the glyphs of 01h..FEh and of the aliases, by code point,
// for UnicodeToCp437; of equal code points the lowest glyph code comes
// first, and a glyph before an alias.
struct CodeOfGlyph {
  char32_t codePoint;
  int code;
  int rank;  // the order of precedence among equal code points
};
constexpr auto kCodesByGlyph = [] {
  std::array<CodeOfGlyph, 0xFE + std::size(kAliases)> table{};
  int n = 0;
  for (int code = 1; code < 0xFF; ++code, ++n) table[n] = {kGlyphs[code], code, n};
  for (const Alias& alias : kAliases) table[n] = {alias.codePoint, alias.code, n}, ++n;
  std::sort(table.begin(), table.end(), [](const CodeOfGlyph& a, const CodeOfGlyph& b) {
    return a.codePoint != b.codePoint ? a.codePoint < b.codePoint : a.rank < b.rank;
  });
  return table;
}();

}  // namespace

char32_t Cp437ToUnicode(uint8_t code) {
  return kGlyphs[code];
}

std::string Cp437ToUtf8(uint8_t code) {
  std::string out;
  AppendUtf8(kGlyphs[code], out);
  return out;
}

std::string Cp437StringToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(kGlyphs[static_cast<uint8_t>(c)], out);
  return out;
}

char Cp437ToAscii(uint8_t code) {
  if (code < 0x20) return kAsciiLow[code];
  if (code < 0x7F) return static_cast<char>(code);
  if (code == 0x7F) return '^';
  return kAsciiHigh[code - 0x80];
}

char Cp437ToVt100Graphic(uint8_t code) {
  for (const Graphic& g : kGraphics) {
    if (g.code == code) return g.vt100;
  }
  return 0;
}

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F) return static_cast<int>(codePoint);
  if (codePoint < 0x7F) return static_cast<int>(codePoint);
  const auto found = std::lower_bound(
      kCodesByGlyph.begin(), kCodesByGlyph.end(), codePoint,
      [](const CodeOfGlyph& entry, char32_t wanted) { return entry.codePoint < wanted; });
  return found != kCodesByGlyph.end() && found->codePoint == codePoint ? found->code : -1;
}

bool Utf8ToCp437(std::string_view bytes, std::string& out) {
  std::u32string text;
  size_t bad = 0;
  if (!DecodeUtf8(bytes, text, bad)) return false;
  out.clear();
  for (char32_t c : text) {
    const int code = UnicodeToCp437(c);
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return true;
}

}  // namespace tome
