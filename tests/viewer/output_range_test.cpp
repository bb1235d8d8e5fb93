/*
 * Checks how ChooseOutputRange turns a keystroke, the marked block and the window's position into
 * the range held in rangeFirst and rangeLast. A test opens the book with StartAt, calls Mark after
 * that where it needs a block, scripts the keys, and then looks at the returned key, the range,
 * the mark flags and the bottom row. Where the scripted keys run out, the wait throws NoMoreKeys
 * and leaves the question or message on the screen to be read.
 */
#include "viewer/output_range.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/status_bars.h"

namespace tome {
namespace {

// With both outer blanks this is 69 characters, so the default letter drawn after it stands in
// column 70, under the cursor.
constexpr char kQuestion[] =
    " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) ";

// A book of 200 lines in sections starting at 1, 60 and 150; the window at
// line 100 (section 2, lines 60..149).
class OutputRangeTest : public ViewerFixture {
 protected:
  void SetUp() override {
    book = NumberedBook(200);
    book.Sections({1, 60, 150});
  }
  void StartAt(int top) {
    Start(book);
    v->topLine = static_cast<uint16_t>(top);
    // No choice in these tests yields 7..8, so an untouched range can be told from a written one.
    v->rangeFirst = 7;  // what an earlier choice left
    v->rangeLast = 8;
    DrawStatusBars(*v);
    keyBar = Row(25);
  }
  void Mark(int first, int last) {
    v->marking = 1;
    v->markFollows = 1;
    v->markFirst = static_cast<uint16_t>(first);
    v->markLast = static_cast<uint16_t>(last);
  }
  // Answers the question with one key, checks that it was read and gives
  // back what the choice returned.
  uint8_t Choose(uint8_t key) {
    // The key goes behind those a test has already pushed; an empty queue afterwards shows that
    // none of the earlier ones ended the question.
    platform.PushChar(key);
    const uint8_t chosen = ChooseOutputRange(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u);
    return chosen;
  }
  void ExpectRange(int first, int last) {
    EXPECT_EQ(v->rangeFirst, first);
    EXPECT_EQ(v->rangeLast, last);
  }

  BookBuilder book;
  std::string keyBar;
};

TEST_F(OutputRangeTest, QuestionOffersSectionOrTheMarkedBlock) {
  StartAt(100);
  EXPECT_THROW(ChooseOutputRange(*v), NoMoreKeys);
  EXPECT_EQ(Row(25), Padded(std::string(kQuestion) + "S "));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttrAt(column, 25), v->promptAttr);
  EXPECT_EQ(platform.Screen().cursorColumn, 70);
  EXPECT_EQ(platform.Screen().cursorRow, 25);
  EXPECT_FALSE(platform.Screen().cursorHidden);

  Mark(110, 115);
  EXPECT_THROW(ChooseOutputRange(*v), NoMoreKeys);
  EXPECT_EQ(Cells(70, 25, 2), "M ");
}

TEST_F(OutputRangeTest, EachLetterGivesItsRange) {
  const struct {
    uint8_t key;
    bool marked;
    int first, last, markedOutput;
  } cases[] = {
      {'W', false, 1, 200, 0}, {'w', true, 1, 200, 0},    {'S', false, 60, 149, 0},
      {13, false, 60, 149, 0}, {'c', false, 100, 122, 0}, {'M', true, 110, 115, 1},
      {13, true, 110, 115, 1},
  };
  for (const auto& c : cases) {
    StartAt(100);
    // The unmarked cases start at 1 and expect 0, while M and Enter with a block start at 0 and
    // expect 1, so the choice has to write the flag itself.
    v->markedOutput = c.marked ? 0 : 1;
    if (c.marked) Mark(110, 115);
    const uint8_t chosen = Choose(c.key);
    SCOPED_TRACE(testing::Message() << "key " << int(c.key) << (c.marked ? " marked" : ""));
    EXPECT_NE(chosen, 27);
    ExpectRange(c.first, c.last);
    EXPECT_EQ(v->markedOutput, c.markedOutput);
    EXPECT_EQ(v->markFollows, 0);
    EXPECT_TRUE(platform.Screen().cursorHidden);
    EXPECT_EQ(Row(25), keyBar);
  }
}

TEST_F(OutputRangeTest, OtherKeysAreIgnored) {
  StartAt(100);
  platform.PushChar('x');
  platform.PushScan(scan::kDown);
  // Taken for the letter, this would give 1..200 and leave the c unread.
  platform.PushScan('W');  // an extended code equal to a letter
  Choose('c');
  ExpectRange(100, 122);
}

TEST_F(OutputRangeTest, EscLeavesTheRangeAndStopsTheBlockFollowing) {
  StartAt(100);
  Mark(110, 115);
  EXPECT_EQ(Choose(27), 27);
  ExpectRange(7, 8);
  // Esc ends only the following; the block itself stays marked.
  EXPECT_EQ(v->markFollows, 0);
  EXPECT_EQ(v->marking, 1);
  EXPECT_EQ(Row(25), keyBar);
}

TEST_F(OutputRangeTest, MarkedTextWithoutABlockIsCancelled) {
  StartAt(100);
  platform.PushChar('M');
  EXPECT_THROW(ChooseOutputRange(*v), NoMoreKeys);
  EXPECT_EQ(Cells(1, 25, 54), "  No text has been marked.  Press \"B\" to mark a block.");
  // M brings up the message and the blank closes it; the call then returns 27, just as Esc does.
  platform.PushChar('M');
  platform.PushChar(' ');
  EXPECT_EQ(ChooseOutputRange(*v), 27);
  ExpectRange(7, 8);
  EXPECT_EQ(Row(25), keyBar);
}

TEST_F(OutputRangeTest, ScreenStopsAtTheLastLine) {
  StartAt(190);
  Choose('C');
  ExpectRange(190, 200);
}

TEST_F(OutputRangeTest, SectionInABookWithoutSectionsIsTheWholeBook) {
  book.Sections({});
  StartAt(100);
  Choose('S');
  ExpectRange(1, 200);
}

TEST_F(OutputRangeTest, MarkedTextOnlyTakesTheBlockWithoutAsking) {
  book.image.SetByte(offset::kOutputRights, 3);
  StartAt(100);
  Mark(110, 115);
  EXPECT_EQ(ChooseOutputRange(*v), 'M');  // no key read
  ExpectRange(110, 115);
  EXPECT_EQ(v->markedOutput, 1);

  // With no block left there is nothing to take, so the message appears and the call is cancelled.
  v->marking = 0;
  platform.PushChar(' ');  // the key that closes the message
  EXPECT_EQ(ChooseOutputRange(*v), 27);
  EXPECT_EQ(platform.KeysLeft(), 0u);
}

TEST_F(OutputRangeTest, AfterAResizeTheQuestionStandsOnTheNewBottomRow) {
  StartAt(100);
  std::string bottom;
  // Each wait overwrites the string, so it ends up holding the row seen at the last wait, after
  // the resize.
  platform.onWait = [&] { bottom = Row(v->screenRows); };
  platform.PushResize(50);
  platform.PushChar('c');
  ChooseOutputRange(*v);
  EXPECT_EQ(bottom, Padded(std::string(kQuestion) + "S "));  // seen when c was read
  EXPECT_EQ(v->screenRows, 50);
  // Two of the 50 rows are bars, which leaves 48 lines: 100..147.
  ExpectRange(100, 147);
  EXPECT_EQ(Row(50).substr(0, 4), " L: ");
}

}  // namespace
}  // namespace tome
