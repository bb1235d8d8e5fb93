/*
 * Draws the information box over a 60-line numbered book and checks the characters, attributes and
 * cursor on the screen. With no key queued, ShowInfoBox runs out of keys while it waits and throws
 * NoMoreKeys, which leaves the box up for the checks. With one key queued it closes, and the
 * screen is compared with a snapshot taken before. The monochrome fixture uses the same setup on
 * another adapter.
 */
#include "viewer/info_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"

namespace tome {
namespace {

class InfoBoxTest : public ViewerFixture {
 protected:
  InfoBoxTest() = default;
  explicit InfoBoxTest(Adapter adapter) : ViewerFixture(adapter) {}

  void StartWith(const std::vector<std::string>& info) {
    BookBuilder b = NumberedBook(60);
    b.Info(info);
    Start(b);
  }
};

TEST_F(InfoBoxTest, FramedLinesCentredInColumns10To70) {
  StartWith({std::string(58, 'w'), "x", "", "Written in 2026"});
  EXPECT_THROW(ShowInfoBox(*v), NoMoreKeys);
  EXPECT_EQ(Cells(8, 6, 65), " \xDA" + std::string(61, '\xC4') + "\xBF ");
  EXPECT_EQ(Cells(8, 7, 65), " \xB3" + std::string(61, ' ') + "\xB3 ");
  EXPECT_EQ(Cells(8, 20, 65), " \xC0" + std::string(61, '\xC4') + "\xD9 ");
  // A text of n characters starts at column 10 + (61 - n) / 2, rounded down: 58 gives 11, 1 gives
  // 40 and 15 gives 33. The first text is on row 8.
  EXPECT_EQ(Cells(11, 8, 58), std::string(58, 'w'));
  EXPECT_EQ(Cells(10, 8, 1), " ");
  EXPECT_EQ(Cells(40, 9, 1), "x");
  EXPECT_EQ(Cells(10, 10, 61), std::string(61, ' '));
  EXPECT_EQ(Cells(33, 11, 15), "Written in 2026");
  EXPECT_EQ(Cells(10, 12, 61), std::string(61, ' '));
  for (int row = 6; row <= 20; ++row) {
    for (int column = 8; column <= 72; ++column) EXPECT_EQ(AttrAt(column, row), 0x1F);
  }
  EXPECT_EQ(Cells(1, 8, 7), "Line 7 ");  // the text left of the box is untouched
  EXPECT_EQ(AttrAt(73, 8), v->textAttr);
}

TEST_F(InfoBoxTest, ClosingGivesBackEveryCellAndTheCursor) {
  StartWith({"Tome", "A book"});
  // The cursor gets a place of its own first, so that finding it there afterwards shows it was put
  // back.
  platform.Screen().cursorColumn = 40;
  platform.Screen().cursorRow = 12;
  const std::vector<uint8_t> before = Snapshot();
  const ScreenMemory was = platform.Screen();
  platform.PushScan(scan::kDown);
  ShowInfoBox(*v);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(platform.Screen().cursorColumn, was.cursorColumn);
  EXPECT_EQ(platform.Screen().cursorRow, was.cursorRow);
  EXPECT_EQ(platform.Screen().cursorHidden, was.cursorHidden);
  EXPECT_EQ(platform.Screen().cursorStart, was.cursorStart);
  EXPECT_EQ(v->screen.textAttr, v->textAttr);
  EXPECT_EQ(v->screen.popupDepth, 0);
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(InfoBoxTest, EmptyBoxStillWaitsForAKey) {
  StartWith({});
  EXPECT_THROW(ShowInfoBox(*v), NoMoreKeys);
  EXPECT_EQ(Cells(9, 6, 1), "\xDA");
  for (int row = 7; row <= 19; ++row) EXPECT_EQ(Cells(10, row, 61), std::string(61, ' ')) << row;
}

TEST_F(InfoBoxTest, CountReadAsAtMostTen) {
  StartWith({"one"});
  // The count byte claims far more texts than the book was given. Ten texts from row 8 on would
  // end on row 17.
  image->SetByte(offset::kInfoCount, 200);
  EXPECT_THROW(ShowInfoBox(*v), NoMoreKeys);
  EXPECT_EQ(Cells(9, 18, 1), "\xB3");  // rows 18 and 19 keep the frame's inside blank
  EXPECT_EQ(Cells(10, 18, 61), std::string(61, ' '));
}

class MonoInfoBoxTest : public InfoBoxTest {
 protected:
  MonoInfoBoxTest() : InfoBoxTest(Adapter::VgaMono) {}
};

TEST_F(MonoInfoBoxTest, GreyOnBlack) {
  StartWith({"mono"});
  EXPECT_THROW(ShowInfoBox(*v), NoMoreKeys);
  EXPECT_EQ(AttrAt(9, 6), 0x07);
  EXPECT_EQ(AttrAt(38, 8), 0x07);
}

}  // namespace
}  // namespace tome
