// Phrase coding for the book compiler: choosing a book's 128 phrases and
// encoding text lines against them.
//
// A coded text line stores a phrase as one byte 127..254 and every other
// character as itself. The phrases come in five fixed length classes (see
// PhraseLength) and hold printable characters only: 32..126 and the CP437
// letters and graphics 127..254, never a control byte, byte 255 or the
// hidden character. The viewer draws a phrase's characters as they are, so
// a line with graphics can be coded as long as each of its bytes 127..254
// lies inside a phrase (standing alone, such a byte would read as a code).
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/key_table.h"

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
// may be phrase coded (text lines that need not be literal lines; style
// codes, tabs etc. included as stored bytes; the raw prefix of a
// screen-only or link line left out). Each line is stored in the cheaper of
// its coded form (when EncodeLine finds one) and its literal form (a marker
// byte and the bytes), and the phrases are chosen to make that total
// small. Code 127 is " will ", 132 " the ", 151 " the" and 213 "s "; the
// four fixed phrases are taken as they are. The result depends only on the
// lines and hiddenChar. A large text is worked on by several threads, at
// most `threads` (0: as many as the process may run on, at most 8); the
// result does not depend on how many.
PhraseSet ChoosePhrases(const std::vector<std::string>& lines, uint8_t hiddenChar = 0,
                        int threads = 0);

// Encodes one text line body (no carriage return) in the fewest bytes. The
// first `rawPrefix` bytes are stored as they are (the "-C-" marker of a
// screen-only line, or a link prefix "[X" ... "]": the viewer recognises them
// by their stored bytes). Every byte 127..254 of the text must lie inside a
// phrase; when no such coding exists (or one stands in the raw prefix) the
// result is empty and the line has to be stored as a literal line. A coding
// is never longer than the text, and DecodeLine gives the text back.
std::optional<std::string> EncodeLine(std::string_view text, const PhraseSet& set,
                                      size_t rawPrefix = 0);

// The lengths of the strings of 2..6 bytes that start with each pair of
// bytes (the first lowest), as bits (bit l - 2 for length l): a position
// is looked up only for the lengths that some string starting there has.
class PairLengths {
 public:
  explicit PairLengths(size_t expected) : lengths_(expected) {}
  void Add(size_t pair, size_t length) {
    starts_.set(pair);
    lengths_.At(pair + 1, 0) |= static_cast<uint8_t>(1 << (length - 2));
  }
  unsigned Of(size_t pair) const { return starts_.test(pair) ? *lengths_.Find(pair + 1) : 0; }

 private:
  std::bitset<1 << 16> starts_;
  KeyTable<uint8_t> lengths_;  // by pair + 1: a key is never 0
};

// A phrase set made ready for coding many lines: its phrases are looked up
// by their text once, not for every line.
class PhraseCoder {
 public:
  explicit PhraseCoder(const PhraseSet& set);
  // EncodeLine against the coder's set.
  std::optional<std::string> Encode(std::string_view text, size_t rawPrefix = 0) const;

 private:
  static size_t PairKey(const uint8_t* s) { return size_t(s[0]) << 8 | s[1]; }

  PhraseSet set_;
  KeyTable<uint8_t> codes_;
  PairLengths lengths_;  // of the phrases
};

// Expands the phrase codes 127..254 of a stored line body into their phrases;
// every other byte stands for itself.
std::string DecodeLine(std::string_view stored, const PhraseSet& set);

}  // namespace tome
