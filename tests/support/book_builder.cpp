/*
 * Builds a book image in memory for tests. The constructor fills in a usable descriptor and phrase
 * table, the chained setters write straight into the image, and text lines wait in two vectors
 * until Build() lays them out. Build() sets the line counts, the split line and the picture line
 * count itself, so values put there earlier are lost, while other descriptor fields keep what the
 * test gave them.
 */
#include "tests/support/book_builder.h"

#include <algorithm>
#include <stdexcept>

namespace tome {

BookBuilder::BookBuilder() {
  // Must come first, as it overwrites the whole image, including the fields set below.
  std::ranges::fill(image.bytes, kFillerByte);
  uint8_t* d = image.descriptor();
  d[0] = 2;
  d[offset::kLeftMargin] = 0;
  d[offset::kSchemeNumber] = 0;
  d[offset::kBarColour] = 0x70;
  d[offset::kTextColour] = 0x07;
  d[offset::kEmph1Colour] = 0x0E;
  d[offset::kEmph2Colour] = 0x0A;
  d[offset::kEmph3Colour] = 0x0F;
  d[offset::kMenuColour] = 0x1F;
  d[offset::kMenuHighlight] = 0x30;
  image.SetString(offset::kTitle, kTitleMax, "Test Book");
  d[offset::kHeadingCount] = 0;
  d[offset::kDecorationLevel] = 2;
  d[offset::kMenuCount] = 0;
  for (int i = 0; i < 10; ++i) d[2467 + i] = 0;
  d[offset::kSectionCount] = 0;
  d[offset::kPhraseCoding] = 1;
  d[offset::kInfoCount] = 0;
  d[offset::kOutputRights] = 2;
  d[offset::kHiddenChar] = 0x1F;
  d[offset::kPictureMenu] = 0;
  d[offset::kPictureLines] = 0;
  image.SetWord(offset::kMarkedMaxLines, 0);
  image.SetWord(36958, 0);
  // Phrase table: every code a distinct two-letter phrase, then the examples.
  for (int c = 127; c <= 254; ++c) {
    // Counts in base 26: 127 gives "aa", 153 gives "ba" and 254 gives "ex".
    std::string p = {char('a' + (c - 127) / 26 % 26), char('a' + (c - 127) % 26)};
    Phrase(static_cast<uint8_t>(c), p);
  }
  // These replace entries written by the loop, so they have to follow it.
  Phrase(127, " will ");
  Phrase(132, " the ");
  Phrase(151, " the");
  Phrase(213, "s ");
}

BookBuilder& BookBuilder::Title(const std::string& t) {
  image.SetString(offset::kTitle, kTitleMax, t);
  return *this;
}

BookBuilder& BookBuilder::Sections(const std::vector<uint16_t>& firsts) {
  // The count is held in one byte, so a book can have at most 255 sections; their table entries
  // are numbered from 1.
  image.SetByte(offset::kSectionCount, static_cast<uint8_t>(firsts.size()));
  for (size_t i = 0; i < firsts.size(); ++i) image.SetWord(offset::SectionStart(i + 1), firsts[i]);
  return *this;
}

BookBuilder& BookBuilder::Menu(const std::vector<std::string>& entries) {
  image.SetByte(offset::kMenuCount, static_cast<uint8_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    image.SetString(offset::MenuEntry(i + 1), kMenuEntryMax, entries[i]);
  return *this;
}

BookBuilder& BookBuilder::Info(const std::vector<std::string>& infoLines) {
  image.SetByte(offset::kInfoCount, static_cast<uint8_t>(infoLines.size()));
  for (size_t i = 0; i < infoLines.size(); ++i)
    image.SetString(offset::InfoLine(i + 1), kInfoLineMax, infoLines[i]);
  return *this;
}

// Slots are counted from code 127, so lower codes have no slot. The slot is cleared first, so that
// a shorter phrase leaves nothing of the old one. At most six characters are stored, but the
// length byte takes the full size of the text.
BookBuilder& BookBuilder::Phrase(uint8_t code, const std::string& text) {
  uint8_t* p = image.bytes.data() + kPhraseTableOffset + kPhraseSlot * (code - 127);
  for (uint32_t i = 0; i < kPhraseSlot; ++i) p[i] = 0;
  p[0] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size() && i < 6; ++i) p[1 + i] = static_cast<uint8_t>(text[i]);
  return *this;
}

BookImage BookBuilder::Build() {
  std::vector<std::string> all = lines;
  all.insert(all.end(), pictureLines.begin(), pictureLines.end());
  const int total = static_cast<int>(all.size());
  // Without a split line, the split is the last line and block B stays blank.
  const int split = splitLine > 0 ? splitLine : total;
  image.SetWord(offset::kLineCount, static_cast<uint16_t>(lines.size()));
  image.SetWord(offset::kLastStoredLine, static_cast<uint16_t>(total));
  image.SetWord(offset::kSplitLine, static_cast<uint16_t>(split));
  image.SetByte(offset::kPictureLines, static_cast<uint8_t>(pictureLines.size()));
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    image.bytes[kBlockAOffset + i] = ' ';
    image.bytes[kBlockBOffset + i] = ' ';
  }
  // Each block has its own write position, so the first line after the split starts at offset 0 of
  // block B.
  uint32_t pos[2] = {0, 0};
  for (int n = 1; n <= total; ++n) {
    const int b = n <= split ? 0 : 1;
    const uint32_t base = b == 0 ? kBlockAOffset : kBlockBOffset;
    const std::string& s = all[n - 1];
    // The extra byte is for the carriage return; the test comes before any byte of the line is
    // written.
    if (pos[b] + s.size() + 1 > kBlockSize) throw std::length_error("test book block overflow");
    // The offset counts from the start of the line's own block: after "ab" and its carriage return
    // the next line is at 3.
    image.SetWord(offset::LineOffset(n), static_cast<uint16_t>(pos[b]));
    for (char c : s) image.bytes[base + pos[b]++] = static_cast<uint8_t>(c);
    image.bytes[base + pos[b]++] = 13;
  }
  return image;
}

}  // namespace tome
