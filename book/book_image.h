// The book image: descriptor, text block A, text block B and phrase table,
// 166,880 bytes in this order. The viewer changes a few descriptor fields in
// memory (scheme number, decoration level, menu entries); nothing is written
// back. The image linked into the program, or mapped from the program's
// file, is read in place: only the head of its descriptor, the part the
// viewer changes, is copied.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The part of the descriptor the viewer changes in memory: everything before
// the line table (header, headings and the 56 menu entries).
constexpr uint32_t kChangedDescriptorSize = offset::kSplitLine;  // 2,463

// An image of its own (all its bytes in `bytes`), or one read in place
// from bytes held elsewhere, such as the image linked into the program: then
// it holds a copy of the descriptor's head alone (kChangedDescriptorSize
// bytes, the only part anybody changes), and `bytes` is empty.
class BookImage {
 public:
  // An image of its own, every byte 0.
  BookImage() : own_(kImageSize) { bytes = Whole(); }
  // The image at `image` (kImageSize bytes that outlive this object), read
  // in place.
  static BookImage InPlace(const uint8_t* image) { return BookImage(image); }
  // The image at `image` read in place, kept while this image or a copy of
  // it lives (a file's mapping, say).
  static BookImage InPlace(std::shared_ptr<const uint8_t> image) {
    BookImage b(image.get());
    b.kept_ = std::move(image);
    return b;
  }
  // Whether this image reads the one at `image` in place.
  bool ReadsInPlace(const uint8_t* image) const { return linked_ && linked_ == image; }

  BookImage(const BookImage& o) : own_(o.own_), linked_(o.linked_), kept_(o.kept_) {
    bytes = Whole();
  }
  BookImage(BookImage&& o) noexcept
      : own_(std::move(o.own_)), linked_(o.linked_), kept_(std::move(o.kept_)) {
    bytes = Whole();
    o.bytes = {};
  }
  BookImage& operator=(BookImage o) noexcept {
    own_.swap(o.own_);
    std::swap(linked_, o.linked_);
    kept_.swap(o.kept_);
    bytes = Whole();
    return *this;
  }

  // All the bytes, writable; empty for an image read in place.
  std::span<uint8_t> bytes;
  // The bytes this image holds itself: all of them, or the descriptor's head
  // for an image read in place.
  std::span<const uint8_t> HeldBytes() const { return own_; }

  uint8_t* descriptor() { return own_.data(); }
  const uint8_t* descriptor() const { return own_.data(); }
  const uint8_t* blockA() const { return Start() + kBlockAOffset; }
  const uint8_t* blockB() const { return Start() + kBlockBOffset; }
  const uint8_t* phrases() const { return Start() + kPhraseTableOffset; }

  uint8_t Byte(uint32_t at) const { return *At(at); }
  // An image read in place takes writes to its descriptor's head only.
  void SetByte(uint32_t at, uint8_t v) {
    assert(at < own_.size());
    own_[at] = v;
  }
  uint16_t Word(uint32_t at) const { return Byte(at) | (Byte(at + 1) << 8); }
  void SetWord(uint32_t at, uint16_t v) {
    SetByte(at, v & 0xFF);
    SetByte(at + 1, v >> 8);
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

 private:
  explicit BookImage(const uint8_t* image)
      : own_(image, image + kChangedDescriptorSize), linked_(image) {}
  std::span<uint8_t> Whole() { return linked_ ? std::span<uint8_t>() : std::span<uint8_t>(own_); }
  // The image's first byte, for the parts never changed.
  const uint8_t* Start() const { return linked_ ? linked_ : own_.data(); }
  // Where the byte at an offset of the image is held.
  const uint8_t* At(uint32_t at) const {
    return linked_ && at >= kChangedDescriptorSize ? linked_ + at : own_.data() + at;
  }

  std::vector<uint8_t> own_;             // the whole image, or the descriptor's head
  const uint8_t* linked_ = nullptr;      // the image read in place, if it is
  std::shared_ptr<const uint8_t> kept_;  // what holds that image, when this image keeps it
};

}  // namespace tome
