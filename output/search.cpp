// The search: one extraction, one upper-casing and one substring search per
// line, with the keyboard polled and the progress field written only at
// lines whose number is a multiple of 80.
#include "output/search.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "book/line_reader.h"
#include "output/output_line.h"
#include "platform/control_codes.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/choice_prompt.h"
#include "viewer/colour_schemes.h"
#include "viewer/marking.h"
#include "viewer/navigation.h"
#include "viewer/number_text.h"
#include "viewer/prompts.h"
#include "viewer/renderer.h"
#include "viewer/sections.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr size_t kSearchTextMax = 80;
constexpr int kProgressEvery = 80;
constexpr int kProgressColumn = 13;
constexpr int kHitRow = 12;         // where a hit after line 10 is shown
constexpr int kLinesAboveHit = 10;  // lines of the window above it
constexpr int kFailurePauseMs = 1500;
constexpr uint8_t kMoreRight = 0xAF;  // "»": the line goes on past column 80

// How the questions before a search ended.
enum class SearchAsked { Ready, TextCancelled, ScopeCancelled };

// Asks for the text and the scope. An Esc at the scope question comes back
// with the text and the range already replaced.
SearchAsked AskSearch(ViewerState& v) {
  TextAnswer answer = AskText(v, "Text to find: ", v.searchText);
  if (answer.key == kEsc) return SearchAsked::TextCancelled;  // AskText has redrawn the bars
  std::string& text = answer.text;
  if (text.size() > kSearchTextMax) text.resize(kSearchTextMax);
  v.searchText = text;
  v.searchKey = UpperCase(v.searchText);

  const uint8_t key =
      AskChoice(v, " <G>lobal or <L>ocal search? ", v.searchGlobal ? 'G' : 'L', "GL");
  if (key == 'G') v.searchGlobal = 1;
  if (key == 'L') v.searchGlobal = 0;
  UseTextAttr(v);
  DrawStatusBars(v);

  if (v.searchGlobal) {
    v.searchFirst = 1;
    v.searchLast = v.lineCount;
  } else {
    v.searchFirst = SectionStart(v);
    v.searchLast = SectionEnd(v);
  }
  return key == kEsc ? SearchAsked::ScopeCancelled : SearchAsked::Ready;
}

// Progress in per cent of the range, rounded half up, in whole numbers. The
// scan never starts before searchFirst, so the share is never negative.
int Percent(const ViewerState& v, int line) {
  const long long done = line - v.searchFirst;
  const long long range = v.searchLast - v.searchFirst + 1;
  return static_cast<int>((200 * done + range) / (2 * range));
}

// The progress step: true when a plain Esc stops the scan.
// The value is written before the key test, whose present sends it at once.
bool ProgressStep(ViewerState& v, int line) {
  WriteAt(v.screen, kProgressColumn, v.screenRows, v.promptAttr,
          NumberText(static_cast<uint16_t>(Percent(v, line)), 3) + "%");
  return EscPressed(v);
}

// Leading characters of the search text that the screen hides: the
// screen-only marker and a link prefix.
int HiddenPrefix(std::string_view text) {
  const int prefix = text.substr(0, 3) == "-C-" ? 3 : 0;
  return prefix + LinkPrefixLength(text);
}

// The screen column of the character at `position` (from 1) of the hit
// line's text, or 0 when the screen does not show it. A picture line is
// drawn from column 1; a text line after the margin, without its hidden
// prefix and without hidden characters, which take no column. The sideways
// shift moves everything left.
int ShownColumn(const ViewerState& v, std::string_view text, bool picture, int prefix,
                int position) {
  int column = position;
  if (!picture) {
    if (position <= prefix) return 0;
    const uint8_t hidden = v.book.HiddenChar();
    if (static_cast<uint8_t>(text[position - 1]) == hidden) return 0;
    const std::string_view before = text.substr(prefix, position - 1 - prefix);
    column = v.book.LeftMargin() + (position - prefix) -
             static_cast<int>(std::count(before.begin(), before.end(), static_cast<char>(hidden)));
  }
  column -= v.hShift;
  return column >= 1 && column <= kScreenColumns ? column : 0;
}

// The window marks a shifted row with a sign in column 1 and a text row that
// goes on past the edge with one in column 80; those cells show no character
// of the line.
bool ShiftSignAt(ViewerState& v, int column, int row, uint8_t shown) {
  if (column == 1) return v.hShift > 0;
  return column == kScreenColumns && shown != kMoreRight &&
         CharAt(v.screen, column, row) == kMoreRight;
}

// Brings the hit line, whose text is `text`, onto the screen and paints the
// matched characters.
void ShowHit(ViewerState& v, uint16_t line, const std::string& text, int position) {
  const int prefix = HiddenPrefix(text);
  const bool picture = v.reader.isPicture;
  v.lastHitLine = static_cast<uint16_t>(line + 1);
  int row = line + 1;
  if (line <= kLinesAboveHit) {
    MoveWindow(v, 1);
  } else {
    MoveWindow(v, line - kLinesAboveHit);
    row = kHitRow;
  }
  DrawTextWindow(v);

  const int length = static_cast<int>(std::min(v.searchText.size(), text.size() + 1 - position));
  for (int i = position; i < position + length; ++i) {
    const int column = ShownColumn(v, text, picture, prefix, i);
    if (column != 0 && !ShiftSignAt(v, column, row, static_cast<uint8_t>(text[i - 1])))
      SetAttrRun(v.screen, column, row, v.hitAttr, 1);
  }
}

}  // namespace

void FindText(ViewerState& v) {
  if (!v.repeatSearch) {
    const SearchAsked asked = AskSearch(v);
    if (asked == SearchAsked::TextCancelled) return;
    if (asked == SearchAsked::ScopeCancelled) {
      ClearLineKind(v.reader);
      DrawStatusBars(v);
      return;
    }
  }

  UpdateMark(v);
  WriteAt(v.screen, 1, v.screenRows, v.promptAttr, " Searching (    ) ");
  v.screen.platform.Present();  // shown even where the range has no progress step
  // A repeat goes on after the last hit, but never before the range: after
  // a hit elsewhere, a local repeat must not find lines outside its section.
  int first = v.searchFirst;
  if (v.repeatSearch) first = std::max<int>(std::max<int>(v.lastHitLine, 1), v.searchFirst);

  const std::string_view key = v.searchKey;
  bool found = false;
  int position = 0;
  std::string text, upper;  // both keep their capacity from line to line
  int line = first;
  for (; line <= v.searchLast; ++line) {
    v.searchLine = static_cast<uint16_t>(line);
    if (line % kProgressEvery == 0 && !(v.repeatSearch && line == first)) {
      if (ProgressStep(v, line)) {
        DrawStatusBars(v);
        DrawTextWindow(v);
        return;
      }
    }
    ExtractLine(v.reader, static_cast<uint16_t>(line), false, text);
    if (key.empty()) continue;
    upper = text;
    UpperCaseInPlace(upper);
    const size_t at = std::string_view(upper).find(key);
    if (at != std::string_view::npos) {
      found = true;
      position = static_cast<int>(at) + 1;
      break;
    }
  }

  if (found) {
    ShowHit(v, static_cast<uint16_t>(line), text, position);
  } else {
    ClearBottomRow(v);
    ShowSearchFailure(v);
    ConsoleDelay(v.screen, kFailurePauseMs);
  }
  ClearLineKind(v.reader);
  DrawStatusBars(v);
}

void RepeatFindText(ViewerState& v) {
  if (v.searchText.empty()) return;
  v.repeatSearch = 1;
  FindText(v);
  v.repeatSearch = 0;
}

void ShowSearchFailure(ViewerState& v) {
  const char* text;
  if (v.repeatSearch) {
    text = v.searchGlobal ? "- Repeat (global) search unsuccessful -"
                          : "- Repeat (local) search unsuccessful -";
  } else {
    text = v.searchGlobal ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
  }
  WriteCentred(v.screen, 1, kScreenColumns, v.screenRows, 14, 0, text);
}

}  // namespace tome
