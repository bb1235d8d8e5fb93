// The text window against recorded expectations: random images drawn at
// random shifts, margins and marks, each block of a hundred lines summed up
// in a digest of every cell, colour and picture-cell state it left. A change
// to the renderer that moves any cell changes a digest; the failure prints
// the new table, to be recorded once the change is checked to be meant.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "screen/screen_init.h"
#include "tests/support/random_book.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/renderer.h"

namespace tome {
namespace {

constexpr int kBooks = 8;
constexpr int kLines = 600;
constexpr int kBlockLines = 100;
constexpr int kBlocks = kLines / kBlockLines + 1;  // lines 0..600

// FNV-1a, 64 bits.
class Digest {
 public:
  void Add(uint8_t byte) {
    value_ ^= byte;
    value_ *= 0x100000001B3ull;
  }
  void Add(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) Add(b);
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

// Recorded from the renderer as it draws today; one row a book, one digest a
// block of lines.
constexpr uint64_t kGolden[kBooks][kBlocks] = {
    {0x3F9CAAF53C80D268, 0xA8919D3D4683CD6C, 0x0C978BB41A57A778, 0xB28C02809B4C8273,
     0x5C4A3E6A83B33054, 0x422B803CE9B7A7B5, 0x91882D701139BE11},
    {0x3F0F19FF57EBD379, 0xF66520DCA9845266, 0x2095F90F405388A7, 0x9F2A827870EA3164,
     0xFEFC7C52000B7E71, 0x63F0EC6F1641ED9A, 0x94932614172CAA64},
    {0x24C13D8C132923E2, 0xD8C153F30AB2B7B4, 0x5B0EB37A2E39FDB1, 0x13DBEB105E3C319B,
     0x26E5A710C0CBC43F, 0x8C68DE2259935D3D, 0x040A12F56CFB0988},
    {0xB06256566042E355, 0xFFBE662F33E2CBD9, 0x592AC25C8B57551D, 0xA964E76D8D8842AA,
     0xE7313A777EAE03F3, 0xC525EABD4A94725F, 0x76B15DA0BCACF0F3},
    {0x7B4B223F4FE3A046, 0xEBFA0030180D684C, 0x7C7EAB1C31B355D0, 0x4E0AA3CE6E0AADFA,
     0x6DB2DB7B94A27508, 0x883F0F860AEC9A27, 0x59A6BF5E6753D632},
    {0x8B0B6741DD268C6A, 0xC421C60DA46260E7, 0x2EDBF4E3CEAEEC22, 0xBD85FDFB5FEC7DA3,
     0x220058C0CB29B155, 0xAC39ACDD44596E0A, 0x4D4F8D617EB4BA8C},
    {0x379F95F4DE476F77, 0xE29508CBACA6621A, 0x02E22966FBE0C67F, 0xC41F0B235D5D1DFA,
     0x4CF0CA0269BAB7CB, 0xB0F676D0DF3CFAE9, 0x6014F050F2ED5EA0},
    {0xBF6DB573DD04D7D8, 0x1DC4C252695F6CC8, 0x57AE295F44CF5B0D, 0x57FA41AB734F33B7,
     0x58EFE69376FB5EB8, 0xB315D9F3E1128756, 0x73CC1F403A267C8C},
};

class RendererGolden : public ViewerFixture {};

TEST_F(RendererGolden, RandomImagesDrawAsRecorded) {
  std::mt19937 rng(12);
  uint64_t drawn[kBooks][kBlocks] = {};
  for (int book = 0; book < kBooks; ++book) {
    image = std::make_unique<BookImage>(RandomBook(rng, kLines));
    InitScreenLayer(screen);
    v = std::make_unique<ViewerState>(screen, *image);
    StartUp(*v, {});
    v->lineCount = v->reader.lineCount = kLines - 3;  // a few lines past the count
    v->emph1Attr = 0x1E, v->emph2Attr = 0x2A, v->emph3Attr = 0x3F, v->markAttr = 0x70;
    Digest digest;
    for (int line = 0; line <= kLines; ++line) {
      const auto n = static_cast<uint16_t>(line);
      v->hShift = static_cast<uint8_t>(rng() % 3 ? 0 : rng() % 194);
      v->marking = rng() % 5 == 0;
      v->markFirst = static_cast<uint16_t>(line - rng() % 2), v->markLast = n;
      v->pictureMenuDrawing = rng() % 8 == 0;
      DrawLine(*v, n, 2);
      digest.Add(Snapshot());
      digest.Add(v->reader.cellAttr);
      digest.Add(v->reader.cellChar);
      digest.Add(v->reader.cellCount);
      if (line % kBlockLines == kBlockLines - 1 || line == kLines) {
        drawn[book][line / kBlockLines] = digest.value();
        EXPECT_EQ(digest.value(), kGolden[book][line / kBlockLines])
            << "book " << book << ", lines from " << line / kBlockLines * kBlockLines;
        digest = Digest();
      }
    }
  }
  if (HasFailure()) {
    std::string table;
    for (const auto& row : drawn) {
      for (int i = 0; i < kBlocks; ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "0x%016llX", static_cast<unsigned long long>(row[i]));
        table += i == 0 ? "    {" : i == 4 ? ",\n     " : ", ";
        table += number;
      }
      table += "},\n";
    }
    ADD_FAILURE() << "the digests drawn now:\n" << table;
  }
}

}  // namespace
}  // namespace tome
