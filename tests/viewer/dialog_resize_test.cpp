// A terminal resize while a bottom-row message, question or text prompt
// waits, or while the information box is open: the viewer's screen is
// painted at the new size with the dialogue on it, and the dialogue goes on
// waiting for its answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/info_box.h"
#include "viewer/navigation.h"
#include "viewer/output_range.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/status_bars.h"

namespace tome {
namespace {

struct DialogCase {
  const char* name;
  std::function<void(ViewerState&)> open;
  std::string bottomRow;  // how the bottom row starts while the dialogue waits
  int cursorColumn;       // 0: the cursor stays hidden
  std::string answer;     // keys that end the dialogue after the resize
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.name;
}

const DialogCase kDialogs[] = {
    {"Message", [](ViewerState& v) { ShowMessage(v, "File write error"); },
     "  File write error.  Press any key.  ", 0, " "},
    {"YesNo",
     [](ViewerState& v) {
       bool answer = false;
       AskYesNo(v, "Pause after each page", answer);
       EXPECT_TRUE(answer);
     },
     " Pause after each page ? (Y/N) N ", 32, "y"},
    // The resize is no key: the first letter typed after it replaces the
    // offered text.
    {"Text",
     [](ViewerState& v) { EXPECT_EQ(AskText(v, "Text to find: ", "needle").text, "x"); },
     " Text to find: needle", 22, "x\r"},
    {"Quit", [](ViewerState& v) { QuitConfirmation(v); }, "  Quit? (Y/N) Y  ", 15, "n"},
    {"OutputRange",
     [](ViewerState& v) {
       ChooseOutputRange(v);
       EXPECT_EQ(v.rangeLast, 100);
     },
     " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) S ", 70, "w"},
};

class DialogResize : public ViewerFixture, public ::testing::WithParamInterface<DialogCase> {
 protected:
  void SetUp() override {
    BookBuilder b = NumberedBook(100);
    b.image.SetByte(offset::kSchemeNumber, 4);
    Start(b);
  }
  // True when the screen holds exactly what a fresh draw of the viewer gives.
  bool AsFreshlyDrawn() {
    const std::vector<uint8_t> now = Snapshot();
    DrawStatusBars(*v);
    DrawTextWindow(*v);
    return Snapshot() == now;
  }
};

TEST_P(DialogResize, RepaintsAndKeepsWaiting) {
  const DialogCase& c = GetParam();
  for (int rows : {30, 24}) {
    SCOPED_TRACE(rows);
    platform.PushResize(rows);
    EXPECT_THROW(c.open(*v), NoMoreKeys);
    EXPECT_EQ(v->screenRows, rows);
    EXPECT_EQ(Row(rows).substr(0, c.bottomRow.size()), c.bottomRow);
    EXPECT_EQ(Row(rows - 1), Padded("Line " + std::to_string(rows - 2)));
    EXPECT_EQ(Row(1).substr(0, 9), "Test Book");
    EXPECT_EQ(platform.Screen().cursorHidden, c.cursorColumn == 0);
    if (c.cursorColumn != 0) {
      EXPECT_EQ(platform.Screen().cursorRow, rows);
      EXPECT_EQ(platform.Screen().cursorColumn, c.cursorColumn);
    }
  }
  // A resize and then the answer: the dialogue ends, the screen as fresh.
  platform.PushResize(25);
  platform.PushText(c.answer);
  c.open(*v);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(v->screenRows, 25);
  EXPECT_TRUE(AsFreshlyDrawn());
  EXPECT_TRUE(platform.Screen().cursorHidden);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogResize, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

class InfoBoxResize : public ViewerFixture {};

TEST_F(InfoBoxResize, BoxStaysOverTheScreenOfTheNewSize) {
  BookBuilder b = NumberedBook(100);
  b.Info({"Written in 2026"});
  Start(b);
  platform.PushResize(30);
  EXPECT_THROW(ShowInfoBox(*v), NoMoreKeys);
  EXPECT_EQ(v->screenRows, 30);
  EXPECT_EQ(Cells(33, 8, 15), "Written in 2026");
  EXPECT_EQ(Cells(8, 20, 3), " \xC0\xC4");
  EXPECT_EQ(Row(29), Padded("Line 28"));
  EXPECT_EQ(Row(30).substr(0, 13), " L:   28  28%");

  // Closing after a resize gives back the screen of that size.
  platform.PushResize(24);
  platform.PushChar(' ');
  ShowInfoBox(*v);
  EXPECT_EQ(v->screenRows, 24);
  EXPECT_EQ(Row(7), Padded("Line 6"));
  EXPECT_EQ(Row(23), Padded("Line 22"));
  EXPECT_EQ(Row(24).substr(0, 13), " L:   22  22%");
}

}  // namespace
}  // namespace tome
