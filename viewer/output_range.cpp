#include "viewer/output_range.h"

#include <algorithm>
#include <functional>
#include <string>

#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/main_loop.h"
#include "viewer/prompts.h"
#include "viewer/startup.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr uint8_t kEnter = 13, kEsc = 27;
constexpr uint8_t kMarkedOnly = 3;  // outputRights: marked text only

}  // namespace

void ChooseOutputRange(ViewerState& v) {
  ScreenLayer& s = v.screen;
  v.markFollows = 0;  // from now on the block stays where it is
  v.promptResult = 0;
  const uint8_t byDefault = v.marking ? 'M' : 'S';
  auto draw = [&] {
    v.drawAttr = v.promptAttr;
    s.textAttr = v.drawAttr;
    MoveCursor(s, 1, v.screenRows);
    WriteAt(s, 1, v.screenRows, v.drawAttr, std::string(kScreenColumns, ' '));
    if (v.book.Byte(offset::kOutputRights) == kMarkedOnly) return;
    WriteHere(s, " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) ");
    WriteHere(s, std::string(1, static_cast<char>(byDefault)) + " ");
    MoveCursor(s, CursorColumn(s) - 2, v.screenRows);
    CursorOn(s);
  };
  draw();

  uint8_t choice = 'M';
  if (v.book.Byte(offset::kOutputRights) != kMarkedOnly) {
    choice = ReadAnswer(v, "\r\x1B" "CMSW", draw);
    if (choice == kEnter) choice = byDefault;
    v.promptResult = choice == kEsc ? 27 : 0;
    CursorOff(s);
  }
  v.answerKey = choice;
  if (choice == 'S' && v.book.SectionCount() == 0) choice = 'W';

  switch (choice) {
    case 'W':
      v.rangeFirst = 1;
      v.rangeLast = v.lineCount;
      break;
    case 'S':
      v.rangeFirst = SectionStart(v);
      v.rangeLast = SectionEnd(v);
      break;
    case 'C':
      v.rangeFirst = v.topLine;
      v.rangeLast = static_cast<uint16_t>(std::min<int>(v.topLine + v.screenRows - 3, v.lineCount));
      break;
    case 'M':
      if (v.marking) {
        v.rangeFirst = v.markFirst;
        v.rangeLast = v.markLast;
        v.markedOutput = 1;
      } else {
        NoMarkMessage(v);
      }
      break;
    default:  // Esc: the range stays as it was
      break;
  }
  if (choice == 'W' || choice == 'S' || choice == 'C') v.markedOutput = 0;
  UseTextAttr(v);
  DrawStatusBars(v);
}

}  // namespace tome
