/*
 * Makes books of random bytes that are weighted towards codes with a meaning in the text. The
 * builder first supplies a valid frame with the wanted line count, then the text blocks, phrase
 * table and line offsets are overwritten. Everything is drawn from the caller's generator, so the
 * same starting state gives the same book, and adding or moving a draw changes what follows it.
 */
#include "tests/support/random_book.h"

#include "book/line_reader.h"
#include "tests/support/book_builder.h"

namespace tome {

namespace {

uint8_t RandomByte(std::mt19937& rng, uint8_t hidden) {
  static constexpr uint8_t kSpecial[] = {kCR,
                                         kTab,
                                         kFormFeed,
                                         kLiteralMarker,
                                         kColouredPicture,
                                         kPlainPicture,
                                         kEmph1On,
                                         kEmph1Off,
                                         kEmph2On,
                                         kEmph2Off,
                                         kEmph3On,
                                         kEmph3Off,
                                         127,
                                         254,
                                         255,
                                         '-',
                                         'C',
                                         '[',
                                         'X',
                                         ']'};
  // Out of 100 rolls, 45 give a letter, 25 a code from 127 to 254, 3 a carriage return, 3 the
  // hidden character, 16 a byte from the table and 8 any byte at all.
  const unsigned roll = rng() % 100;
  if (roll < 45) return static_cast<uint8_t>('a' + rng() % 26);
  if (roll < 70) return static_cast<uint8_t>(127 + rng() % 128);
  if (roll < 73) return kCR;
  if (roll < 76) return hidden;
  if (roll < 92) return kSpecial[rng() % std::size(kSpecial)];
  return static_cast<uint8_t>(rng());
}

}  // namespace

BookImage RandomBook(std::mt19937& rng, int lines) {
  BookBuilder b;
  // Empty lines serve only to make Build() set the line counts; their offsets and carriage returns
  // are replaced below.
  for (int i = 0; i < lines; ++i) b.Line("");
  // Can be 0, which the builder takes as all lines in block A.
  b.splitLine = static_cast<int>(rng() % (lines + 1));
  BookImage image = b.Build();
  // Half the books use 1Fh and the rest any byte, so the hidden character may also be a letter or
  // a control code.
  const uint8_t hidden = rng() % 2 ? 0x1F : static_cast<uint8_t>(rng());
  image.SetByte(offset::kPhraseCoding, rng() % 4 ? 1 : 0);
  image.SetByte(offset::kHiddenChar, hidden);
  image.SetByte(offset::kLeftMargin, static_cast<uint8_t>(rng() % 4 ? 0 : rng() % 12));
  for (uint32_t i = 0; i < 2 * kBlockSize; ++i)
    image.bytes[kBlockAOffset + i] = RandomByte(rng, hidden);
  // Phrases of 0 to 6 characters, now and then a length byte above six.
  for (uint32_t slot = 0; slot < kPhraseCount; ++slot) {
    uint8_t* p = image.bytes.data() + kPhraseTableOffset + slot * kPhraseSlot;
    p[0] = static_cast<uint8_t>(rng() % 16 ? rng() % 7 : rng());
    for (uint32_t k = 1; k < kPhraseSlot; ++k) p[k] = RandomByte(rng, hidden);
  }
  // Offsets mostly inside the blocks, some near or past their ends.
  for (int n = 1; n <= lines; ++n) {
    // A roll of 95, for example, gives one of the last eight bytes of a block, and 97 or more
    // gives an offset up to 1023 bytes past the block's last byte plus one. Offsets are drawn
    // separately, so lines may overlap or be out of order.
    const unsigned roll = rng() % 100;
    const uint32_t at = roll < 90   ? rng() % kBlockSize
                        : roll < 97 ? kBlockSize - 1 - rng() % 8
                                    : kBlockSize + rng() % 1024;
    image.SetWord(offset::LineOffset(n), static_cast<uint16_t>(at));
  }
  return image;
}

}  // namespace tome
