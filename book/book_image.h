// The book image: descriptor, text block A, text block B and phrase table,
// 166,880 bytes in this order. The viewer works on its own copy, since it
// changes a few descriptor fields in memory (scheme number, decoration
// level, menu entries); nothing is written back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tome {

constexpr uint32_t kDescriptorSize = 36960;
constexpr uint32_t kBlockSize = 64512;
constexpr uint32_t kPhraseCount = 128;
constexpr uint32_t kPhraseSlot = 7;
constexpr uint32_t kPhraseTableSize = kPhraseCount * kPhraseSlot;                     // 896
constexpr uint32_t kImageSize = kDescriptorSize + 2 * kBlockSize + kPhraseTableSize;  // 166,880

constexpr uint32_t kBlockAOffset = kDescriptorSize;
constexpr uint32_t kBlockBOffset = kDescriptorSize + kBlockSize;
constexpr uint32_t kPhraseTableOffset = kDescriptorSize + 2 * kBlockSize;

// Limits that follow from the layout.
constexpr int kTitleMax = 30;
constexpr int kHeadingsMax = 3, kHeadingMax = 40;
constexpr int kMenuEntriesMax = 56, kMenuEntryMax = 40;
constexpr int kLinesMax = 16800;  // text and menu-picture lines together
constexpr int kSectionsMax = 140;
constexpr int kInfoLinesMax = 10, kInfoLineMax = 58;

// Descriptor byte offsets.
namespace offset {
constexpr uint32_t kLeftMargin = 1, kSchemeNumber = 2, kBarColour = 3, kTextColour = 4,
                   kEmph1Colour = 5, kEmph2Colour = 6, kEmph3Colour = 7, kMenuColour = 8,
                   kMenuHighlight = 9, kTitle = 10, kHeadingCount = 41, kDecorationLevel = 165,
                   kMenuCount = 166, kSplitLine = 2463, kLastStoredLine = 2465, kLineCount = 2477,
                   kSectionCount = 36079, kPhraseCoding = 36360, kInfoCount = 36361,
                   kOutputRights = 36952, kHiddenChar = 36953, kPictureMenu = 36954,
                   kPictureLines = 36955, kMarkedMaxLines = 36956;
constexpr uint32_t Heading(int i) {
  return 41 * i + 1;
}  // i = 1..3
constexpr uint32_t MenuEntry(int i) {
  return 126 + 41 * i;
}  // i = 1..56
constexpr uint32_t LineOffset(int n) {
  return 2477 + 2 * n;
}  // n = 1..16800
constexpr uint32_t SectionStart(int i) {
  return 36078 + 2 * i;
}  // i = 1..140
constexpr uint32_t InfoLine(int i) {
  return 36303 + 59 * i;
}  // i = 1..10
}  // namespace offset

constexpr uint8_t kFillerByte = 73;

struct BookImage {
  std::array<uint8_t, kImageSize> bytes{};

  uint8_t* descriptor() { return bytes.data(); }
  const uint8_t* descriptor() const { return bytes.data(); }
  const uint8_t* blockA() const { return bytes.data() + kBlockAOffset; }
  const uint8_t* blockB() const { return bytes.data() + kBlockBOffset; }
  const uint8_t* phrases() const { return bytes.data() + kPhraseTableOffset; }

  uint8_t Byte(uint32_t at) const { return bytes[at]; }
  void SetByte(uint32_t at, uint8_t v) { bytes[at] = v; }
  uint16_t Word(uint32_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
  void SetWord(uint32_t at, uint16_t v) {
    bytes[at] = v & 0xFF;
    bytes[at + 1] = v >> 8;
  }
  // A length-prefixed string in a slot of `capacity` characters; a length
  // byte above the capacity is read as the capacity.
  std::string String(uint32_t at, int capacity) const;
  // Stores a string into its slot, cut to the capacity.
  void SetString(uint32_t at, int capacity, std::string_view text);

  // Fields used everywhere.
  uint16_t LineCount() const { return Word(offset::kLineCount); }
  uint16_t SplitLine() const { return Word(offset::kSplitLine); }
  uint16_t LineOffset(int n) const { return Word(offset::LineOffset(n)); }
  uint8_t SectionCount() const { return Byte(offset::kSectionCount); }
  uint16_t SectionFirst(int i) const { return Word(offset::SectionStart(i)); }
  uint8_t MenuCount() const { return Byte(offset::kMenuCount); }
  std::string MenuEntryText(int i) const { return String(offset::MenuEntry(i), kMenuEntryMax); }
  std::string Title() const { return String(offset::kTitle, kTitleMax); }
  bool PhraseCoding() const { return Byte(offset::kPhraseCoding) != 0; }
  uint8_t HiddenChar() const { return Byte(offset::kHiddenChar); }
  uint8_t LeftMargin() const { return Byte(offset::kLeftMargin); }
  // The phrase of a code 127..254 (its characters, 0 to 6 of them).
  std::string_view Phrase(uint8_t code) const;
};

}  // namespace tome
