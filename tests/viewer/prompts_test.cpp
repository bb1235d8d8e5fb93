/*
 * Checks the prompts that take over the bottom row: a message that waits for a key, a yes/no
 * question and a text field. Many tests first call a prompt with no keys scripted, so that the
 * wait throws NoMoreKeys and the prompt stays on the screen for its text, colours and cursor to be
 * examined. Calls with enough keys then run to the end, and the tests compare the answer and see
 * that the key bar saved in SetUp is back.
 */
#include "viewer/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/status_bars.h"

namespace tome {
namespace {

class PromptsTest : public ViewerFixture {
 protected:
  void SetUp() override {
    BookBuilder b = NumberedBook(50);
    // The scheme has to be in the book before Start, since the colours checked below follow from
    // it.
    b.image.SetByte(offset::kSchemeNumber, 4);  // prompts in 0Fh, the field in 1Fh
    Start(b);
    keyBar = Row(25);
  }
  const ScreenMemory& Memory() { return platform.Screen(); }

  std::string keyBar;  // the key bar as the status bars drew it
};

TEST_F(PromptsTest, MessageOverTheKeyBarUntilAKey) {
  ASSERT_EQ(v->promptAttr, 0x0F);
  EXPECT_THROW(ShowMessage(*v, "File write error"), NoMoreKeys);
  // Two blanks, the 16 characters of the text and the 19 of the ending make 37 columns; the rest
  // of the key bar is left alone.
  EXPECT_EQ(Cells(1, 25, 37), "  File write error.  Press any key.  ");
  EXPECT_EQ(Row(25).substr(37), keyBar.substr(37));  // columns 38..80 as they were
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(AttrAt(column, 25), column <= 37 ? 0x0F : v->barAttr) << column;

  platform.PushScan(scan::kF1);
  // The interrupted call left its message on the row, so the bar can only come back by being drawn
  // anew, not by restoring what this call found there.
  ShowMessage(*v, "File write error");
  EXPECT_EQ(Row(25), keyBar);
  EXPECT_EQ(AttrAt(1, 25), v->barAttr);
}

TEST_F(PromptsTest, LongMessageCutAtColumn80) {
  const std::string text(100, 'm');
  EXPECT_THROW(ShowMessage(*v, text), NoMoreKeys);
  // Two blanks and 78 letters fill the row, so the request for a key is cut off altogether.
  EXPECT_EQ(Row(25), "  " + std::string(78, 'm'));
  EXPECT_EQ(Row(1).substr(0, 9), "Test Book");  // nothing ran on past the row
}

TEST_F(PromptsTest, ResizeIsNotTheAwaitedKey) {
  // If the resize counted as a key, the call would return instead of throwing.
  platform.PushResize(25);
  EXPECT_THROW(ShowMessage(*v, "Wait"), NoMoreKeys);
  EXPECT_EQ(Cells(1, 25, 6), "  Wait");
}

TEST_F(PromptsTest, NoMarkMessageWaitsForAKeyAndGivesTheBarsBack) {
  // A colour that differs from the viewer's own shows that the prompt sets textAttr back when it
  // ends.
  v->screen.textAttr = 0x4E;
  EXPECT_THROW(NoMarkMessage(*v), NoMoreKeys);
  EXPECT_EQ(Row(25), "  No text has been marked.  Press \"B\" to mark a block.  Press any key.  " +
                         keyBar.substr(72));
  platform.PushChar('x');
  NoMarkMessage(*v);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(v->screen.textAttr, v->textAttr);
  EXPECT_EQ(Row(25), keyBar);
}

TEST_F(PromptsTest, YesNoShowsTheDefaultUnderTheCursor) {
  bool answer = false;
  EXPECT_THROW(AskYesNo(*v, "Pause after each page", answer), NoMoreKeys);
  EXPECT_EQ(Cells(1, 25, 33), " Pause after each page ? (Y/N) N ");
  EXPECT_EQ(Row(25).substr(33), keyBar.substr(33));
  EXPECT_EQ(AttrAt(1, 25), 0x0F);
  EXPECT_EQ(AttrAt(33, 25), 0x0F);
  EXPECT_EQ(AttrAt(34, 25), v->barAttr);
  // One blank, the 21 characters of the question and the 9 of its ending fill columns 1..31, which
  // puts the default letter in 32.
  EXPECT_EQ(Memory().cursorColumn, 32);
  EXPECT_EQ(Memory().cursorRow, 25);
  EXPECT_FALSE(Memory().cursorHidden);
}

TEST_F(PromptsTest, YesNoAnswers) {
  const struct {
    bool before;
    std::vector<int> keys;  // negative: a scan code
    bool after;
    uint8_t answerKey;
  } cases[] = {
      {true, {13}, true, 13},
      {false, {13}, false, 13},
      {true, {'n'}, false, 'N'},
      {false, {'Y'}, true, 'Y'},
      {true, {-scan::kLeft, -'N', 'x', 27, 'n'}, false, 'N'},  // arrow, scan 'N', letters ignored
      {false, {-scan::kDown, ' ', 'y'}, true, 'Y'},
  };
  for (const auto& c : cases) {
    for (int k : c.keys) {
      if (k < 0) {
        platform.PushScan(static_cast<uint8_t>(-k));
      } else {
        platform.PushChar(static_cast<uint8_t>(k));
      }
    }
    bool answer = c.before;
    // The variable passes the default in and the result out. Enter keeps the default and returns
    // 13, whereas a letter returns its upper-case form.
    EXPECT_EQ(AskYesNo(*v, "Question", answer), c.answerKey);
    EXPECT_EQ(answer, c.after);
    EXPECT_EQ(platform.KeysLeft(), 0u);
    EXPECT_TRUE(Memory().cursorHidden);
    EXPECT_EQ(v->screen.textAttr, v->textAttr);
    EXPECT_EQ(Row(25), keyBar);
  }
}

TEST_F(PromptsTest, TextFieldAfterThePrompt) {
  EXPECT_THROW(AskText(*v, "Text to find: ", "abc"), NoMoreKeys);
  EXPECT_EQ(Cells(1, 25, 52), " Text to find: abc" + std::string(34, ' '));
  EXPECT_EQ(AttrAt(1, 25), 0x0F);
  EXPECT_EQ(AttrAt(15, 25), 0x0F);
  // The prompt with its leading blank takes 15 columns, and the field is coloured over its whole
  // width of 37, not just under the text.
  for (int column = 16; column <= 52; ++column) EXPECT_EQ(AttrAt(column, 25), 0x1F) << column;
  EXPECT_EQ(AttrAt(53, 25), v->barAttr);
  EXPECT_EQ(Row(25).substr(52), keyBar.substr(52));
  EXPECT_EQ(Memory().cursorColumn, 19);  // after the initial text
  EXPECT_FALSE(Memory().cursorHidden);
}

TEST_F(PromptsTest, TextEndingKeys) {
  platform.PushText("xyz");
  platform.PushChar(27);
  TextAnswer answer = AskText(*v, "Text to find: ", "abc");
  // Esc drops the typed letters and gives the initial text back.
  EXPECT_EQ(answer.text, "abc");
  EXPECT_EQ(answer.key, 27);

  platform.PushScan(scan::kEnd);
  platform.PushText("de");
  platform.PushChar(13);
  answer = AskText(*v, "Text to find: ", "abc");
  EXPECT_EQ(answer.text, "abcde");
  EXPECT_EQ(answer.key, 13);
  // End was an extended key in this same input, so the flag describes the key that closed the
  // field, not earlier ones.
  EXPECT_FALSE(v->screen.extendedKey);

  platform.PushText("new");
  platform.PushScan(scan::kUp);
  answer = AskText(*v, "Filename to send to: ", "");
  // Up closes the field but, unlike Esc, keeps what was typed. Its code comes back in key, and
  // extendedKey tells it from a character of the same value.
  EXPECT_EQ(answer.text, "new");
  EXPECT_EQ(answer.key, scan::kUp);
  EXPECT_TRUE(v->screen.extendedKey);

  // Each time the prompt is gone: cursor hidden at the top left, the bars back.
  EXPECT_TRUE(Memory().cursorHidden);
  EXPECT_EQ(Memory().cursorColumn, 1);
  EXPECT_EQ(Memory().cursorRow, 1);
  EXPECT_EQ(v->screen.textAttr, v->textAttr);
  EXPECT_EQ(Row(25), keyBar);
}

}  // namespace
}  // namespace tome
