// ANSI art and binary screens of our own, through every escape the importer
// takes, the PC's wrap after a full row, and SAUCE records with and without
// iCE colours, width and height.
#include <gtest/gtest.h>

#include "tests/tools/tool_test_support.h"
#include "tools/ansi_import.h"

namespace tome {
namespace {

using Cells = std::vector<PictureCell>;

// A SAUCE record: data type, file type, width and height, flags; with
// `comments` comment lines in front of it and the Ctrl-Z before them.
std::string Sauce(int dataType, int fileType, int width, int height, bool ice, int comments = 0) {
  std::string tail = "\x1A";
  if (comments) tail += "COMNT" + std::string(64 * comments, 'c');
  std::string record = "SAUCE00" + std::string(121, '\0');
  record[94] = static_cast<char>(dataType);
  record[95] = static_cast<char>(fileType);
  record[96] = static_cast<char>(width & 0xFF), record[97] = static_cast<char>(width >> 8);
  record[98] = static_cast<char>(height & 0xFF), record[99] = static_cast<char>(height >> 8);
  record[104] = static_cast<char>(comments);
  record[105] = ice ? 1 : 0;
  return tail + record;
}

Cells Row(const std::vector<Cells>& rows, size_t i) {
  return i < rows.size() ? rows[i] : Cells{};
}

std::vector<Cells> Import(const std::string& art, int maxRows = 50) {
  std::vector<Cells> rows;
  std::string error;
  EXPECT_TRUE(ImportAnsi(art, maxRows, rows, error)) << error;
  return rows;
}

TEST(AnsiArtTest, EveryEscapeTheImporterTakes) {
  const std::string art =
      "\x1B[1;31;46mA\x1B[22mB"   // bold bright red on cyan, then normal intensity
      "\x1B[7mC\x1B[27mD"         // reversed, then not
      "\x1B[39;49mE"              // default colours
      "\x1B[92;104mF\x1B[0m"      // bright colours by 90-97 and 100-107, reset
      "\x1B[2mG\x1B[33;41mH"      // faint is normal; yellow (PC brown) on red
      "\x1B[0m\x1B[3CI"           // three columns to the right
      "\x1B[2DJ"                  // two back: over a skipped cell
      "\x1B[2BK\x1B[AL"           // two down, one up
      "\x1B[5;10HM\x1B[2;3fN"     // positioned by H and by f
      "O\x1B[s\x1B[1;20HP\x1B[uQ"  // saved and restored
      "\x1B[2J\x1B[?7h\x1B[1KR"   // clearing and modes change nothing
      "\r\tS\n"                   // CR, tab to column 9, LF
      "T\x1A" "after the end";
  const std::vector<Cells> rows = Import(art);
  ASSERT_EQ(rows.size(), 5u);
  const Cells r0 = Row(rows, 0);
  EXPECT_EQ(r0[0], (PictureCell{0x3C, 'A'}));
  EXPECT_EQ(r0[1], (PictureCell{0x34, 'B'}));
  EXPECT_EQ(r0[2], (PictureCell{0x43, 'C'}));
  EXPECT_EQ(r0[3], (PictureCell{0x34, 'D'}));
  EXPECT_EQ(r0[4], (PictureCell{0x07, 'E'}));
  EXPECT_EQ(r0[5], (PictureCell{0x9A, 'F'}));
  EXPECT_EQ(r0[6], (PictureCell{0x07, 'G'}));
  EXPECT_EQ(r0[7], (PictureCell{0x46, 'H'}));
  EXPECT_EQ(r0[11], (PictureCell{0x07, 'I'}));
  EXPECT_EQ(r0[10], (PictureCell{0x07, 'J'}));
  EXPECT_EQ(r0[19].ch, 'P');
  EXPECT_EQ(Row(rows, 2)[11].ch, 'K');
  EXPECT_EQ(Row(rows, 1)[12].ch, 'L');
  EXPECT_EQ(Row(rows, 4)[9].ch, 'M');
  EXPECT_EQ(Row(rows, 1)[2].ch, 'N');
  EXPECT_EQ(Row(rows, 1)[3].ch, 'O');
  EXPECT_EQ(Row(rows, 1)[4].ch, 'Q');
  EXPECT_EQ(Row(rows, 1)[5].ch, 'R');
  EXPECT_EQ(Row(rows, 1)[8].ch, 'S');
  EXPECT_EQ(Row(rows, 2)[0].ch, 'T');
}

TEST(AnsiArtTest, AFullRowMovesTheCursorOnAsOnAPc) {
  // 80 characters then CR LF: the cursor is already on the next row, so the
  // CR LF leaves that row empty and "y" stands on the third.
  const std::vector<Cells> rows = Import(std::string(80, 'x') + "\r\ny" + std::string(81, 'z'));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][79].ch, 'x');
  EXPECT_EQ(rows[1][0].ch, ' ');
  EXPECT_EQ(rows[2][0].ch, 'y');
  EXPECT_EQ(rows[2][79].ch, 'z');
  EXPECT_EQ(rows[3][0].ch, 'z');
  EXPECT_EQ(rows[3][1].ch, 'z');
  EXPECT_EQ(rows[3][2].ch, ' ');
}

struct BlinkCase {
  const char* name;
  std::string sauce;
  uint8_t attr;  // of a blinking bright white on red cell
};

TEST(AnsiArtTest, BlinkIsABrightBackgroundOnlyWithIceColours) {
  for (const BlinkCase& c : {BlinkCase{"no record", "", 0xCF},
                             BlinkCase{"iCE colours", Sauce(1, 1, 80, 0, true), 0xCF},
                             BlinkCase{"blink", Sauce(1, 1, 80, 0, false), 0x4F},
                             BlinkCase{"blink, comments", Sauce(1, 1, 80, 0, false, 2), 0x4F}}) {
    SCOPED_TRACE(c.name);
    const std::vector<Cells> rows = Import("\x1B[1;5;37;41mW" + c.sauce);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], (PictureCell{c.attr, 'W'}));
    EXPECT_EQ(rows[0][1], (PictureCell{0x07, ' '}));  // nothing of the record is art
  }
}

TEST(AnsiArtTest, SauceGivesWidthAndHeight) {
  // 40 columns: the 41st character starts the second row; 3 rows in all.
  std::vector<Cells> rows = Import(std::string(41, 'n') + Sauce(1, 1, 40, 3, true));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].size(), 80u);
  EXPECT_EQ(rows[0][40].ch, ' ');
  EXPECT_EQ(rows[1][0].ch, 'n');
  // 100 columns: rows as wide as the art.
  rows = Import(std::string(100, 'w') + "\r\nv" + Sauce(1, 1, 100, 0, true));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].size(), 100u);
  EXPECT_EQ(rows[0][99].ch, 'w');
  EXPECT_EQ(rows[2][0].ch, 'v');

  std::string error;
  EXPECT_FALSE(ImportAnsi("x" + Sauce(1, 1, 80, 60, true), 50, rows, error));
  EXPECT_FALSE(ImportAnsi("x" + Sauce(1, 1, 300, 1, true), 50, rows, error));
}

TEST(AnsiArtTest, BinaryScreensFollowTheRecordToo) {
  std::string bin;
  for (int i = 0; i < 41; ++i) bin += "b\xCF";  // blinking bright white on red
  std::vector<Cells> rows;
  std::string error;
  ASSERT_TRUE(ImportBinaryScreen(bin + Sauce(5, 20, 0, 0, false), 50, rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);  // 40 columns a row
  EXPECT_EQ(rows[0][39], (PictureCell{0x4F, 'b'}));
  EXPECT_EQ(rows[1][0], (PictureCell{0x4F, 'b'}));
  ASSERT_TRUE(ImportBinaryScreen(bin + Sauce(5, 40, 0, 0, true), 50, rows, error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][40], (PictureCell{0xCF, 'b'}));
}

TEST(AnsiArtTest, ArtFilesInABook) {
  ScratchDir dir;
  dir.Write("art/sign.ans", "\x1B[5;44mS\x1B[0m" + Sauce(1, 1, 80, 2, false));
  dir.Write("art/wide.ans", std::string(81, 'w') + Sauce(1, 1, 81, 1, true));
  const Compiled book = CompileText("@import-ans art/sign.ans\nafter\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_EQ(book.image->LineCount(), 3);
  const Compiled menu = CompileText(
      "@section A\na\n@section B\nb\n@picture-menu\n@import-ans art/wide.ans\n@end\n", dir);
  EXPECT_FALSE(menu.ok);
  EXPECT_NE(menu.message.find("81 columns wide; a picture menu has at most 80"),
            std::string::npos)
      << menu.message;
}

}  // namespace
}  // namespace tome
