#include "viewer/marking.h"

#include <gtest/gtest.h>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/main_loop.h"
#include "viewer/output_range.h"

namespace tome {
namespace {

// Marking as the reader does it: keys through the main loop on a 25-row
// screen, window rows 2..24 (the last visible line is topLine + 22).
class MarkingTest : public ViewerFixture {
 protected:
  void StartAt(int top, int lines = 500) {
    book = NumberedBook(lines);
    if (maxLines > 0) {
      book.image.SetByte(offset::kOutputRights, 3);
      book.image.SetWord(offset::kMarkedMaxLines, static_cast<uint16_t>(maxLines));
    }
    Start(book);
    v->topLine = static_cast<uint16_t>(top);
  }
  // Runs the loop over the keys pushed so far and a final Q.
  void Run() {
    platform.PushChar('Q');
    MainLoop(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  void ExpectBlock(int first, int last) {
    EXPECT_EQ(v->markFirst, first);
    EXPECT_EQ(v->markLast, last);
  }

  BookBuilder book;
  int maxLines = 0;
};

TEST_F(MarkingTest, TheBlockFollowsTheLastVisibleLine) {
  StartAt(100);
  platform.PushChar('b');
  Run();
  EXPECT_EQ(v->marking, 1);
  EXPECT_EQ(v->markAnchor, 122);
  ExpectBlock(122, 122);
  platform.PushScan(scan::kDown);
  platform.PushScan(scan::kDown);
  Run();
  ExpectBlock(122, 124);
  platform.PushScan(scan::kPgUp);
  Run();
  EXPECT_EQ(v->topLine, 80);
  ExpectBlock(102, 122);   // the bottom line 102 lies above the anchor
  platform.PushChar(' ');  // the space bar's line step too
  platform.PushScan(scan::kUp);
  platform.PushScan(scan::kUp);
  Run();
  ExpectBlock(101, 122);
}

TEST_F(MarkingTest, MarkedLinesAreDrawnInTheMarkColour) {
  StartAt(100);
  platform.PushChar('B');
  platform.PushScan(scan::kDown);
  platform.PushScan(scan::kDown);
  Run();
  ExpectBlock(122, 124);  // rows 22..24
  for (int row = 2; row <= 24; ++row) {
    const uint8_t expected = row >= 22 ? v->markAttr : v->textAttr;
    EXPECT_EQ(AttrAt(1, row), expected) << row;
    EXPECT_EQ(AttrAt(80, row), expected) << row;
  }
  platform.PushChar('B');  // off: the window is drawn without the block
  Run();
  EXPECT_EQ(v->marking, 0);
  ExpectBlock(122, 124);
  EXPECT_EQ(AttrAt(1, 24), v->textAttr);
}

// Moving down while the bottom line is above the anchor takes the block's
// first line out of it: the line stays on screen and must lose the colour.
TEST_F(MarkingTest, ALineThatLeavesTheBlockIsDrawnUnmarked) {
  StartAt(100);
  platform.PushChar('B');          // anchor 122
  platform.PushScan(scan::kPgUp);  // topLine 78: block 100..122 on rows 24..
  platform.PushScan(scan::kDown);  // topLine 79: block 101..122
  platform.PushChar(' ');          // topLine 80: block 102..122
  Run();
  ExpectBlock(102, 122);
  EXPECT_EQ(AttrAt(1, 22), v->textAttr);  // line 100
  EXPECT_EQ(AttrAt(1, 23), v->textAttr);  // line 101
  EXPECT_EQ(AttrAt(1, 24), v->markAttr);  // line 102
}

TEST_F(MarkingTest, BOnTheLastPageOfAShortBookMarksItsLastLine) {
  StartAt(1, 10);
  platform.PushChar('B');
  Run();
  ExpectBlock(10, 10);
}

TEST_F(MarkingTest, AfterAnOutputChoiceTheBlockStaysPut) {
  StartAt(100);
  platform.PushChar('B');
  platform.PushScan(scan::kDown);
  Run();
  platform.PushChar(27);  // Esc at the range question
  ChooseOutputRange(*v);
  platform.PushScan(scan::kPgDn);
  Run();
  ExpectBlock(122, 123);
  platform.PushChar('B');  // off, then a new block at the bottom line
  platform.PushChar('B');
  platform.PushScan(scan::kDown);
  Run();
  ExpectBlock(145, 146);
}

TEST_F(MarkingTest, MarkedTextOnlyLimitsTheBlock) {
  maxLines = 15;
  StartAt(100);
  platform.PushChar('B');
  platform.PushScan(scan::kPgDn);  // bottom line 144
  Run();
  ExpectBlock(122, 136);
}

TEST_F(MarkingTest, TheLimitKeepsTheEarlierFirstLine) {
  maxLines = 15;
  StartAt(88);
  v->marking = v->markFollows = 1;
  v->markAnchor = 122;
  v->markFirst = 110;
  v->markLast = 122;
  platform.PushScan(scan::kPgUp);  // topLine 66, bottom line 88
  Run();
  ExpectBlock(110, 124);
}

}  // namespace
}  // namespace tome
