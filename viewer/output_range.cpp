/*
 * Settles which book lines an export or print covers, leaving them in rangeFirst and rangeLast,
 * with markedOutput set apart for a marked block. A letter is asked for or imposed, turned into a
 * range, and the status bars are then drawn back over the question. A cancelled call keeps the
 * earlier range and markedOutput, but the block has stopped following the window.
 */
#include "viewer/output_range.h"

#include <string>

#include "platform/control_codes.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/choice_prompt.h"
#include "viewer/colour_schemes.h"
#include "viewer/marking.h"
#include "viewer/prompts.h"
#include "viewer/sections.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr uint8_t kMarkedOnly = 3;  // outputRights: marked text only

}  // namespace

uint8_t ChooseOutputRange(ViewerState& v) {
  ScreenLayer& s = v.screen;
  v.markFollows = 0;  // from now on the block stays where it is
  auto blankRow = [&] {
    WriteAt(s, 1, v.screenRows, v.promptAttr, std::string(kScreenColumns, ' '));
  };
  blankRow();

  uint8_t choice = 'M';
  // With marked text only there is no question: 'M' stands, and without a block the call ends as
  // Esc.
  if (v.book.Byte(offset::kOutputRights) != kMarkedOnly) {
    const uint8_t offered = v.marking ? 'M' : 'S';
    choice = AskChoice(v, " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) ",
                       offered, "CMSW", blankRow);
    if (choice == kEnter) choice = offered;
  }
  const uint8_t chosen = choice;
  if (choice == 'S' && v.book.SectionCount() == 0) choice = 'W';

  bool cancelled = choice == kEsc;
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
      v.rangeLast = LastVisibleLine(v);
      break;
    case 'M':
      if (v.marking) {
        v.rangeFirst = v.markFirst;
        v.rangeLast = v.markLast;
        v.markedOutput = 1;
      } else {
        NoMarkMessage(v);
        cancelled = true;
      }
      break;
    default:  // Esc: the range stays as it was
      break;
  }
  if (choice == 'W' || choice == 'S' || choice == 'C') v.markedOutput = 0;
  UseTextAttr(v);
  DrawStatusBars(v);
  return cancelled ? kEsc : chosen;
}

}  // namespace tome
