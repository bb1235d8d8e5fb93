// Messages and questions on the bottom row. Each writes over the key bar and
// gives the row back by redrawing the status bars when it is done. After a
// resize each paints the viewer's screen at the new size and itself on the
// new bottom row, and goes on waiting.
#include "viewer/prompts.h"

#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "viewer/colour_schemes.h"
#include "viewer/resize.h"
#include "viewer/status_bars.h"

namespace tome {

namespace {

constexpr size_t kMessageMax = 80;
constexpr int kFieldWidth = 37;

}  // namespace

uint8_t WaitForAnyKey(ViewerState& v, const std::function<void()>& repaint) {
  for (;;) {
    const uint8_t key = ReadKeyCode(v.screen);
    if (!IsResizeKey(v.screen, key)) return key;
    if (repaint) repaint();
  }
}

uint8_t ReadPromptKey(ViewerState& v, const std::function<void()>& redraw) {
  return WaitForAnyKey(v, [&] {
    Resize(v);
    redraw();
  });
}

uint8_t ReadAnswer(ViewerState& v, std::string_view answers, const std::function<void()>& redraw) {
  for (;;) {
    const uint8_t key = UpperKey(ReadPromptKey(v, redraw));
    if (!v.screen.extendedKey && answers.find(static_cast<char>(key)) != std::string_view::npos)
      return key;
  }
}

uint8_t AskLetter(ViewerState& v, std::string_view question, uint8_t offered,
                  std::string_view answers, const std::function<void()>& under) {
  ScreenLayer& s = v.screen;
  auto ask = [&] {
    if (under) under();
    s.textAttr = v.promptAttr;
    MoveCursor(s, 1, v.screenRows);
    WriteHere(s, question);
    WriteHere(s, std::string(1, static_cast<char>(offered)) + " ");
    MoveCursor(s, CursorColumn(s) - 2, v.screenRows);
    CursorOn(s);
  };
  ask();
  const uint8_t key = ReadAnswer(v, answers, ask);
  CursorOff(s);
  return key;
}

void ClearBottomRow(ViewerState& v) {
  WriteAt(v.screen, 1, v.screenRows, v.textAttr, std::string(kScreenColumns, ' '));
}

// The cells right of the message keep what the key bar had there.
void ShowMessage(ViewerState& v, std::string_view text) {
  std::string line = "  ";
  line += text.substr(0, kMessageMax);
  line += ".  Press any key.  ";
  if (line.size() > kMessageMax) line.resize(kMessageMax);
  auto draw = [&] { WriteAt(v.screen, 1, v.screenRows, v.promptAttr, line); };
  draw();
  ReadPromptKey(v, draw);
  DrawStatusBars(v);
}

void NoMarkMessage(ViewerState& v) {
  DrawStatusBars(v);
  ShowMessage(v, "No text has been marked.  Press \"B\" to mark a block");
  UseTextAttr(v);
  DrawStatusBars(v);
}

// A field of 37 cells right after the prompt.
TextAnswer AskText(ViewerState& v, std::string_view prompt, const std::string& initial) {
  ScreenLayer& s = v.screen;
  s.textAttr = v.promptAttr;
  TextAnswer answer{initial};
  InputField(s, 1, v.screenRows, kFieldWidth, " " + std::string(prompt), answer.text, answer.key,
             [&] {
               Resize(v);
               return static_cast<int>(v.screenRows);
             });
  CursorOff(s);
  MoveCursor(s, 1, 1);
  UseTextAttr(v);
  DrawStatusBars(v);
  return answer;
}

// The current answer is the default, shown with the cursor on it; Y, N or
// Enter answers, every other key (extended keys included) is ignored.
uint8_t AskYesNo(ViewerState& v, std::string_view question, bool& answer) {
  const uint8_t key = AskLetter(v, " " + std::string(question) + " ? (Y/N) ", answer ? 'Y' : 'N', "YN\r");
  if (key == 'Y') answer = true;
  if (key == 'N') answer = false;
  UseTextAttr(v);
  DrawStatusBars(v);
  return key;
}

}  // namespace tome
