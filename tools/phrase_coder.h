// Phrase coding for the book compiler: choosing a book's 128 phrases and
// encoding text lines against them.
//
// A coded text line stores a phrase as one byte 127..254 and every other
// character as itself. The phrases come in five fixed length classes (see
// PhraseLength) and hold only printable ASCII, since the viewer draws a
// phrase's characters as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tome {

constexpr int kFirstPhraseCode = 127;
constexpr int kLastPhraseCode = 254;

// The 128 phrases of codes 127..254, phrases[i] for code 127 + i.
struct PhraseSet {
  std::array<std::string, 128> phrases;
};

// The length of the phrase of a code: 127..131 six characters, 132..150 five,
// 151..174 four, 175..212 three, 213..254 two; 0 for any other value.
int PhraseLength(int code);

// Chooses the book's phrases from the plain CP437 bytes of the lines that
// will be phrase coded (text lines that are not literal lines; style codes,
// tabs etc. included as stored bytes; the raw prefix of a screen-only or link
// line may be left out). Code 127 is " will ", 132 " the ", 151 " the" and
// 213 "s "; the rest are chosen to save the most stored bytes under the
// optimal parse of EncodeLine. Phrases never contain `hiddenChar` (nor any
// byte outside 32..126); the four fixed phrases are taken as they are.
// The result depends only on the lines and hiddenChar.
PhraseSet ChoosePhrases(const std::vector<std::string>& lines, uint8_t hiddenChar = 0);

// Encodes one text line body (no carriage return) in the fewest bytes. The
// first `rawPrefix` bytes are stored as they are (the "-C-" marker of a
// screen-only line, or a link prefix "[X" ... "]": the viewer recognises them
// by their stored bytes). The text must not hold bytes 127..254 (such a line
// is written as a literal line instead). The result is never longer than the
// text and DecodeLine gives the text back.
std::string EncodeLine(std::string_view text, const PhraseSet& set, size_t rawPrefix = 0);

// Expands the phrase codes 127..254 of a stored line body into their phrases;
// every other byte stands for itself.
std::string DecodeLine(std::string_view stored, const PhraseSet& set);

}  // namespace tome
