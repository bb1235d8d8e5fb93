// The table-driven ExtractLine against the decoder it replaced, a chain of
// byte tests kept here as the reference, over random images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "book/line_reader.h"
#include "tests/support/random_book.h"

namespace tome {
namespace {

constexpr int kTextMax = 255;

// The reference decoder of a text line: each byte tested in turn.
int ReferenceText(LineReader& r, uint32_t pos, bool keepCodes, char* text) {
  const bool phrases = r.book->PhraseCoding() && !r.literalLine;
  const uint8_t* phraseTable = r.book->phrases();
  int length = 0;
  for (; pos < kBlockSize && length < kTextMax; ++pos) {
    const uint8_t c = r.lineBlock[pos];
    if (c >= 32 && c < 127) {
      text[length++] = static_cast<char>(c);
    } else if (c == kCR) {
      break;
    } else if (c == kTab) {
      std::memset(text + length, ' ', 8);
      length += 8;
    } else if (phrases && IsPhraseCode(c)) {
      const uint8_t* slot = phraseTable + kPhraseSlot * (c - 127);
      std::memcpy(text + length, slot + 1, kPhraseSlot - 1);
      length += std::min<int>(slot[0], kPhraseSlot - 1);
    } else if (!IsStyleCode(c) || keepCodes) {
      text[length++] = static_cast<char>(c);
    }
  }
  return std::min(length, kTextMax);
}

std::string ReferenceExtractLine(LineReader& r, uint16_t line, bool keepCodes) {
  if (line > r.lineCount) {
    ClearLineKind(r);
    r.literalLine = false;
    return "";
  }
  uint32_t pos = OpenLine(r, line);
  char text[kTextMax + 8];
  int length = 0;
  if (r.isPicture) {
    while (r.At(pos) != kCR) {
      ReadPictureCell(r, pos);
      for (int n = r.cellCount; n > 0 && length < kTextMax; --n)
        text[length++] = static_cast<char>(BlankControl(r.cellChar));
    }
  } else {
    length = ReferenceText(r, pos, keepCodes, text);
  }
  return std::string(text, length);
}

// The line kind and the last picture cell, as both decoders leave them.
std::string ReaderState(const LineReader& r) {
  return std::to_string(r.escPicture) + std::to_string(r.nulPicture) + std::to_string(r.isPicture) +
         std::to_string(r.literalLine) + " " + std::to_string(r.cellAttr) + " " +
         std::to_string(r.cellChar) + " " + std::to_string(r.cellCount);
}

TEST(LineDecodeRoundTrip, RandomImagesDecodeAsTheReferenceDoes) {
  std::mt19937 rng(12);
  constexpr int kLines = 2000;
  for (int book = 0; book < 12; ++book) {
    const BookImage image = RandomBook(rng, kLines);
    LineReader fast, reference;
    SetBook(fast, image);
    SetBook(reference, image);
    fast.lineCount = reference.lineCount = kLines - 5;  // a few lines past the count
    std::string text;
    for (int line = 0; line <= kLines; ++line) {
      for (bool keepCodes : {false, true}) {
        const auto n = static_cast<uint16_t>(line);
        ExtractLine(fast, n, keepCodes, text);
        ASSERT_EQ(text, ReferenceExtractLine(reference, n, keepCodes))
            << "book " << book << " line " << line << " keepCodes " << keepCodes;
        ASSERT_EQ(ReaderState(fast), ReaderState(reference)) << "book " << book << " line " << line;
      }
    }
  }
}

// The tables follow the book they were built for: a reader given a second
// book, even one in the same place, decodes with the second book's phrases.
TEST(LineDecodeRoundTrip, SettingAnotherBookRebuildsTheTables) {
  std::mt19937 rng(7);
  BookImage image = RandomBook(rng, 500);
  LineReader r;
  SetBook(r, image);
  r.lineCount = 500;
  image = RandomBook(rng, 500);
  SetBook(r, image);
  LineReader reference;
  SetBook(reference, image);
  reference.lineCount = 500;
  for (int line = 1; line <= 500; ++line) {
    const auto n = static_cast<uint16_t>(line);
    ASSERT_EQ(ExtractLine(r, n, false), ReferenceExtractLine(reference, n, false)) << line;
  }
}

}  // namespace
}  // namespace tome
