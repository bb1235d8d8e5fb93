// Images that break the format, as a book executable from anywhere may hold:
// every read stays inside the image and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/line_reader.h"
#include "tests/support/book_builder.h"

namespace tome {
namespace {

using std::string;

class MalformedImageTest : public testing::Test {
 protected:
  MalformedImageTest() {
    b.Line("first").Line("second").Line("third");
    b.splitLine = 2;
    image = b.Build();
    SetBook(r, image);
    r.lineCount = image.LineCount();
  }

  // Writes bytes into block A (0) or B (1) at a position.
  void Put(int block, uint32_t at, const string& bytes) {
    const uint32_t base = block == 0 ? kBlockAOffset : kBlockBOffset;
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin() + base + at);
  }
  void Fill(int block, uint8_t byte) {
    const uint32_t base = block == 0 ? kBlockAOffset : kBlockBOffset;
    std::fill_n(image.bytes.begin() + base, kBlockSize, byte);
  }

  BookBuilder b;
  BookImage image;
  LineReader r;
};

TEST_F(MalformedImageTest, BlockWithoutCarriageReturnEndsAtTheBlockEnd) {
  Fill(0, 'x');
  EXPECT_EQ(ExtractLine(r, 1, false), string(255, 'x'));
  image.SetWord(offset::LineOffset(2), kBlockSize - 3);
  EXPECT_EQ(ExtractLine(r, 2, false), "xxx");

  Fill(0, kEmph1On);  // nothing but style codes: mode 0 walks the whole block
  EXPECT_EQ(ExtractLine(r, 1, false), "");
  EXPECT_EQ(ExtractLine(r, 1, true), string(255, kEmph1On));
}

TEST_F(MalformedImageTest, OffsetsPastTheBlockGiveEmptyLines) {
  for (uint16_t at : {uint16_t{kBlockSize}, uint16_t{kBlockSize + 1}, uint16_t{65535}}) {
    image.SetWord(offset::LineOffset(1), at);
    image.SetWord(offset::LineOffset(3), at);
    EXPECT_EQ(ExtractLine(r, 1, true), "") << at;
    EXPECT_EQ(ExtractLine(r, 3, true), "") << at;
    EXPECT_FALSE(r.isPicture);
  }
}

TEST_F(MalformedImageTest, LinesOutsideTheOffsetTable) {
  image.SetWord(offset::kLineCount, 40000);
  r.lineCount = 40000;
  EXPECT_EQ(ExtractLine(r, 0, false), "");
  EXPECT_EQ(ExtractLine(r, kLinesMax + 1, false), "");
  EXPECT_EQ(ExtractLine(r, 39999, false), "");
  EXPECT_EQ(LineStart(r, 0), kBlockSize);
  EXPECT_EQ(LineStart(r, 65535), kBlockSize);
  uint32_t pos = OpenLine(r, 20000);
  EXPECT_EQ(r.At(pos), kCR);
}

TEST_F(MalformedImageTest, PictureCutByTheBlockEnd) {
  image.SetWord(offset::LineOffset(3), kBlockSize - 3);
  r.cellCount = 0;
  Put(1, kBlockSize - 3, string{27, 0x1E, 'A'});  // count missing
  EXPECT_EQ(ExtractLine(r, 3, false), "");
  EXPECT_TRUE(r.escPicture);
  EXPECT_EQ(r.cellChar, 'A');

  Put(1, kBlockSize - 3, string{0, 'B', 0});  // a 0 in the block's last byte is a plain 0
  uint32_t pos = OpenLine(r, 3);
  ReadPictureCell(r, pos);
  EXPECT_EQ(r.cellChar, 'B');
  EXPECT_EQ(r.cellBytes, 2);
  EXPECT_EQ(pos, kBlockSize);

  Put(1, kBlockSize - 4, string{0, 'C', 0, 0});  // a triple cut by the block's end
  image.SetWord(offset::LineOffset(3), kBlockSize - 4);
  pos = OpenLine(r, 3);
  ReadPictureCell(r, pos);
  EXPECT_EQ(r.cellCount, 0);
  EXPECT_EQ(r.cellBytes, 3);
  EXPECT_EQ(pos, kBlockSize);
}

TEST_F(MalformedImageTest, LiteralMarkerAtTheBlockEnd) {
  image.SetWord(offset::LineOffset(3), kBlockSize - 1);
  Put(1, kBlockSize - 1, string{kLiteralMarker});
  EXPECT_EQ(ExtractLine(r, 3, false), "");
  EXPECT_TRUE(r.literalLine);
  EXPECT_FALSE(r.isPicture);
}

TEST_F(MalformedImageTest, PhraseLengthBytesAboveSixReadAsSix) {
  image.bytes[kPhraseTableOffset] = 200;  // code 127
  SetBook(r, image);  // rebuilds the byte tables from the changed phrase table
  Put(0, 0, string{'a', char(127), 13});
  EXPECT_EQ(ExtractLine(r, 1, false), "a will ");
}

}  // namespace
}  // namespace tome
