#include "book/book_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tome {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kProgramSize = 5000;  // what stands in front of the image

class BookLoaderTest : public testing::Test {
 protected:
  BookLoaderTest() {
    path =
        fs::temp_directory_path() / ("tome_loader_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    for (uint32_t i = 0; i < kImageSize; ++i) {
      appended.push_back(static_cast<uint8_t>(i * 7 + 3));
      linked.push_back(static_cast<uint8_t>(i * 11 + 5));
    }
    loaded = std::make_unique<BookImage>();
    std::ranges::fill(loaded->bytes, 0xEE);
  }
  ~BookLoaderTest() override { fs::remove(path); }

  void WriteFile(const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // A program, an image and its trailer, as the book compiler writes them.
  Bytes BookExecutable() const {
    const Bytes trailer = MakeTrailer(appended.data(), kImageSize);
    Bytes file;
    file.reserve(kProgramSize + kImageSize + kTrailerSize);
    file.assign(kProgramSize, 0x90);
    file.insert(file.end(), appended.begin(), appended.end());
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
  }

  LoadResult Load(bool linkedIsBound = false) {
    return LoadBook(path.string(), *loaded, linked.data(), linkedIsBound);
  }

  // Whether `loaded` reads `expected` in place from the file's mapping: every
  // byte the same, only the descriptor's head a copy of its own.
  bool MapsInPlace(const Bytes& expected) const {
    if (!loaded->bytes.empty() || loaded->HeldBytes().size() != kChangedDescriptorSize)
      return false;
    for (uint32_t i = 0; i < kImageSize; ++i) {
      if (loaded->Byte(i) != expected[i]) return false;
    }
    return true;
  }
  bool Untouched() const {
    return loaded->bytes.size() == kImageSize &&
           std::all_of(loaded->bytes.begin(), loaded->bytes.end(),
                       [](uint8_t b) { return b == 0xEE; });
  }
  // The linked image read where it is: its blocks and line table not copied,
  // the descriptor's head (the part the viewer changes) a copy of its own.
  bool ReadsLinkedInPlace() const {
    return loaded->bytes.empty() && loaded->HeldBytes().size() == kChangedDescriptorSize &&
           loaded->blockA() == linked.data() + kBlockAOffset &&
           loaded->phrases() == linked.data() + kPhraseTableOffset &&
           loaded->descriptor() != linked.data() &&
           std::equal(linked.begin(), linked.begin() + kChangedDescriptorSize,
                      loaded->descriptor());
  }

  fs::path path;
  Bytes appended, linked;
  std::unique_ptr<BookImage> loaded;
};

TEST_F(BookLoaderTest, TrailerLayout) {
  const std::string digits = "123456789";
  const Bytes trailer = MakeTrailer(reinterpret_cast<const uint8_t*>(digits.data()), 9);
  const Bytes expected = {'T', 'O', 'M', 'E', 'B',  'O',  'O',  'K',
                          9,   0,   0,   0,   0x26, 0x39, 0xF4, 0xCB};  // the CRC-32 check value
  EXPECT_EQ(trailer, expected);
  EXPECT_EQ(trailer.size(), kTrailerSize);
}

TEST_F(BookLoaderTest, AppendedBookIsMappedInPlace) {
  WriteFile(BookExecutable());
  EXPECT_EQ(Load(), LoadResult::Appended);
  EXPECT_TRUE(MapsInPlace(appended));
  // The viewer's changes stay in its copy of the descriptor's head.
  loaded->SetString(offset::kTitle, kTitleMax, "Changed");
  EXPECT_EQ(loaded->Title(), "Changed");
  // The mapping lives as long as an image that reads it, copies included.
  fs::remove(path);
  BookImage copy = *loaded;
  loaded.reset();
  EXPECT_EQ(copy.Byte(kImageSize - 1), appended[kImageSize - 1]);
  EXPECT_EQ(copy.Word(kBlockAOffset), appended[kBlockAOffset] | appended[kBlockAOffset + 1] << 8);
  EXPECT_EQ(copy.Title(), "Changed");
}

TEST_F(BookLoaderTest, ImageAtTheStartOfTheFileIsTaken) {
  Bytes file = BookExecutable();
  file.erase(file.begin(), file.begin() + kProgramSize);  // nothing in front of the image
  WriteFile(file);
  EXPECT_EQ(Load(), LoadResult::Appended);
  EXPECT_TRUE(MapsInPlace(appended));
}

TEST_F(BookLoaderTest, AppendedBookCanBeReadIntoAnImageOfItsOwn) {
  WriteFile(BookExecutable());
  EXPECT_EQ(ReadAppendedBook(path.string(), *loaded), LoadResult::Appended);
  EXPECT_EQ(Bytes(loaded->bytes.begin(), loaded->bytes.end()), appended);
}

TEST_F(BookLoaderTest, WithoutTrailerTheLinkedBookIsReadInPlace) {
  for (const Bytes& file : {Bytes(20000, 0x90), Bytes{}, Bytes(15, 'T'), Bytes(appended)}) {
    WriteFile(file);
    loaded = std::make_unique<BookImage>();
    EXPECT_EQ(Load(), LoadResult::BuiltIn) << file.size();
    EXPECT_TRUE(ReadsLinkedInPlace()) << file.size();
  }
  // The viewer's changes stay in its copy of the descriptor.
  loaded->SetString(offset::kTitle, kTitleMax, "Changed");
  EXPECT_EQ(loaded->Title(), "Changed");
  EXPECT_EQ(linked[offset::kTitle + 1], static_cast<uint8_t>((offset::kTitle + 1) * 11 + 5));
  EXPECT_EQ(loaded->Byte(kBlockBOffset + 7), linked[kBlockBOffset + 7]);
  // The last menu entry is still the image's own; the line table is read in place.
  loaded->SetString(offset::MenuEntry(kMenuEntriesMax), kMenuEntryMax, std::string(40, 'm'));
  EXPECT_EQ(loaded->MenuEntryText(kMenuEntriesMax), std::string(40, 'm'));
  EXPECT_EQ(loaded->LineOffset(1),
            linked[offset::LineOffset(1)] | linked[offset::LineOffset(1) + 1] << 8);
  // Loaded again, an image that reads the linked one already keeps its copy.
  EXPECT_EQ(Load(), LoadResult::BuiltIn);
  EXPECT_EQ(loaded->Title(), "Changed");
}

TEST_F(BookLoaderTest, AnUnreadableProgramShowsOnlyABookBoundInPlace) {
  fs::remove(path);
  EXPECT_EQ(Load(false), LoadResult::Unreadable);  // the book may be appended to it
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(Load(true), LoadResult::BuiltIn);
  EXPECT_TRUE(ReadsLinkedInPlace());
}

TEST_F(BookLoaderTest, DamagedTrailerLoadsNothing) {
  const Bytes good = BookExecutable();
  const size_t trailerAt = good.size() - kTrailerSize;
  std::vector<std::pair<const char*, Bytes>> cases;

  Bytes flipped = good;
  flipped[kProgramSize + 1234] ^= 1;  // one image bit
  cases.push_back({"image bit changed", flipped});
  Bytes wrongCrc = good;
  wrongCrc[trailerAt + 12] ^= 0x80;
  cases.push_back({"wrong CRC", wrongCrc});
  Bytes wrongLength = good;
  wrongLength[trailerAt + 8] = 0x00;  // 166,880 is E0 8B 02 00
  cases.push_back({"wrong length", wrongLength});
  Bytes huge = good;
  huge[trailerAt + 11] = 0xFF;
  cases.push_back({"length beyond the file", huge});
  Bytes truncated(good.begin() + kProgramSize + 100, good.end());  // image cut at its front
  cases.push_back({"truncated file", truncated});
  cases.push_back({"trailer only", Bytes(good.begin() + trailerAt, good.end())});

  // Both when the book is mapped and when it is read into an image of its own.
  for (const auto& [name, file] : cases) {
    WriteFile(file);
    EXPECT_EQ(Load(), LoadResult::Damaged) << name;
    EXPECT_TRUE(Untouched()) << name;
    EXPECT_EQ(ReadAppendedBook(path.string(), *loaded), LoadResult::Damaged) << name;
    EXPECT_TRUE(Untouched()) << name;
  }
}

}  // namespace
}  // namespace tome
