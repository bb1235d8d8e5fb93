/*
 * Lays a parsed book's settings and sections, and separately its phrases, into their fixed places
 * in a book image. The descriptor must be written first, because it begins by overwriting the
 * whole image, phrase table included. Lists are stored as a count byte and slots numbered from 1.
 * Counts are narrowed to a byte and line numbers to a word, so they must fit on arrival.
 */
#include "tools/descriptor_writer.h"

#include <algorithm>

namespace tome {

namespace {

constexpr uint8_t kBookFormat = 2;  // byte 0 of the descriptor
constexpr uint32_t kReservedWords = 2467, kReservedWordsCount = 5, kLastReservedWord = 36958;

}  // namespace

void WriteDescriptor(const BookSource& book, int lineCount, bool phraseCoding, BookImage& image) {
  const BookSettings& s = book.settings;
  std::fill(image.bytes.begin(), image.bytes.end(), kFillerByte);
  image.SetByte(0, kBookFormat);
  image.SetByte(offset::kLeftMargin, s.leftMargin);
  // An unset scheme number, -1, is stored as 0; the cast alone would make it 255.
  image.SetByte(offset::kSchemeNumber, static_cast<uint8_t>(std::max(s.schemeNumber, 0)));
  image.SetByte(offset::kBarColour, s.barColour);
  image.SetByte(offset::kTextColour, s.textColour);
  image.SetByte(offset::kEmph1Colour, s.emph1Colour);
  image.SetByte(offset::kEmph2Colour, s.emph2Colour);
  image.SetByte(offset::kEmph3Colour, s.emph3Colour);
  image.SetByte(offset::kMenuColour, s.menuColour);
  image.SetByte(offset::kMenuHighlight, s.menuHighlight);
  image.SetString(offset::kTitle, kTitleMax, s.title);

  image.SetByte(offset::kHeadingCount, static_cast<uint8_t>(s.headings.size()));
  for (size_t i = 0; i < s.headings.size(); ++i)
    image.SetString(offset::Heading(static_cast<int>(i) + 1), kHeadingMax, s.headings[i]);
  image.SetByte(offset::kDecorationLevel, s.decorationLevel);

  // Menu entries are packed: if sections 1 and 3 are named, they take entries 1 and 2, while the
  // section table below still lists all three.
  int menuCount = 0;
  for (const SectionStart& section : book.sections)
    if (section.named) image.SetString(offset::MenuEntry(++menuCount), kMenuEntryMax, section.name);
  image.SetByte(offset::kMenuCount, static_cast<uint8_t>(menuCount));

  // Clears the words at 2467, 2469 and so on to 2475, which would otherwise keep the filler.
  for (uint32_t i = 0; i < kReservedWordsCount; ++i) image.SetWord(kReservedWords + 2 * i, 0);
  image.SetWord(offset::kLineCount, static_cast<uint16_t>(lineCount));

  image.SetByte(offset::kSectionCount, static_cast<uint8_t>(book.sections.size()));
  for (size_t i = 0; i < book.sections.size(); ++i)
    image.SetWord(offset::SectionStart(static_cast<int>(i) + 1),
                  static_cast<uint16_t>(book.sections[i].firstLine));

  image.SetByte(offset::kPhraseCoding, phraseCoding ? 1 : 0);
  image.SetByte(offset::kInfoCount, static_cast<uint8_t>(s.infoLines.size()));
  for (size_t i = 0; i < s.infoLines.size(); ++i)
    image.SetString(offset::InfoLine(static_cast<int>(i) + 1), kInfoLineMax, s.infoLines[i]);
  image.SetByte(offset::kOutputRights, s.outputRights);
  image.SetByte(offset::kHiddenChar, s.hiddenChar);
  image.SetByte(offset::kPictureMenu, book.pictureMenu ? 1 : 0);
  image.SetByte(offset::kPictureLines, static_cast<uint8_t>(book.menuPicture.size()));
  image.SetWord(offset::kMarkedMaxLines, s.markedMaxLines);
  image.SetWord(kLastReservedWord, 0);
}

void WritePhraseTable(const PhraseSet& phrases, BookImage& image) {
  for (uint32_t i = 0; i < kPhraseCount; ++i) {
    const std::string& phrase = phrases.phrases[i];
    // The index fixes the slot, so skipping an empty phrase doesn't move the ones after it.
    if (phrase.empty()) continue;
    uint8_t* slot = image.bytes.data() + kPhraseTableOffset + kPhraseSlot * i;
    std::fill_n(slot, kPhraseSlot, 0);
    // The length takes one byte of the slot, which leaves kPhraseSlot - 1 for characters.
    slot[0] = static_cast<uint8_t>(std::min<size_t>(phrase.size(), kPhraseSlot - 1));
    std::copy_n(phrase.begin(), slot[0], slot + 1);
  }
}

}  // namespace tome
