// The video BIOS's row counts on a display of any height the terminal
// platform gives it (24..50 rows), and the test double that stands for such
// a terminal.
#include "platform/video_bios.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace tome {
namespace {

struct RowCase {
  int displayRows;    // the rows the display (terminal) has
  int modeSetRows;    // what a mode set of text mode 3 gives
  int smallFontRows;  // what the 8x8 font gives
};

void PrintTo(const RowCase& c, std::ostream* os) {
  *os << c.displayRows << "rows";
}

class DisplayRowsTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(DisplayRowsTest, ModeSetAndSmallFontFollowTheDisplay) {
  const RowCase& c = GetParam();
  ScreenMemory screen;
  AdapterProfile vga = VgaProfile(false);
  vga.fontRows = c.displayRows;
  VideoBios bios(vga, screen);
  Registers mode;
  mode.ax = 0x0003;
  bios.Interrupt(mode);
  EXPECT_EQ(screen.rows, c.modeSetRows);
  Registers font;
  font.ax = 0x1112;
  bios.Interrupt(font);
  EXPECT_EQ(screen.rows, c.smallFontRows);
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayRowsTest,
                         ::testing::Values(RowCase{24, 24, 24}, RowCase{25, 25, 25},
                                           RowCase{30, 25, 30}, RowCase{43, 25, 43},
                                           RowCase{50, 25, 50}),
                         [](const auto& info) {
                           return std::to_string(info.param.displayRows) + "Rows";
                         });

// The double starts with any row count and changes to any other on a resize.
TEST(FakePlatformRows, StartsAndResizesToAnyRowCount) {
  for (int rows : {24, 30, 43}) {
    FakePlatform fake(Adapter::VgaColour, rows);
    EXPECT_EQ(fake.Screen().rows, rows);
    EXPECT_EQ(fake.fontRows, rows);
    fake.PushResize(24);
    fake.PushResize(37);
    BiosKey key = fake.ReadKey();
    EXPECT_EQ(key.scan, kResizeScan);
    EXPECT_EQ(fake.Screen().rows, 24);
    fake.ReadKey();
    EXPECT_EQ(fake.Screen().rows, 37);
    EXPECT_EQ(fake.fontRows, 37);
  }
  // 25 rows is the plain PC screen: the adapter keeps its own 8x8 font.
  FakePlatform plain(Adapter::EgaColour, 25);
  EXPECT_EQ(plain.fontRows, 43);
}

}  // namespace
}  // namespace tome
