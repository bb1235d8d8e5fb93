// Bottom-row messages and questions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

// Blanks the bottom row in the text colour.
void ClearBottomRow(ViewerState& v);
void ShowMessage(ViewerState& v, std::string_view text);
void NoMarkMessage(ViewerState& v);
// What a text prompt gives back: the text, and the key that ended the
// input: 27 (Esc, the initial text comes back), 13 (Enter), or the scan code
// of Up or Down with ExtendedKey set.
struct TextAnswer {
  std::string text;
  uint8_t key = 0;
};
TextAnswer AskText(ViewerState& v, std::string_view prompt, const std::string& initial);
// Sets `answer` from a Y or N; returns the key that answered (Y, N or 13).
uint8_t AskYesNo(ViewerState& v, std::string_view question, bool& answer);

// Waits for the reader's next key and returns it (ExtendedKey set as for
// ReadKeyCode). A change of the terminal's size is not a key: `repaint`
// paints the screen anew at the new size; without one the main loop takes
// the new size once the dialogue is over.
uint8_t WaitForAnyKey(ViewerState& v, const std::function<void()>& repaint = {});
// Reads a key while a dialogue stands over the viewer's text. A resize is no
// key: the viewer's screen is painted anew at the new size, `redraw` puts the
// dialogue back on it, and the wait goes on.
uint8_t ReadPromptKey(ViewerState& v, const std::function<void()>& redraw);
// Reads keys as ReadPromptKey does until an ordinary key that is one of
// `answers` (capitals, Enter 13, Esc 27) once upper-cased; returns it
// upper-cased. Extended keys and every other key are ignored.
uint8_t ReadAnswer(ViewerState& v, std::string_view answers, const std::function<void()>& redraw);
// Writes the question and the offered letter at column 1 of the bottom row
// in promptAttr, with the cursor shown on the letter, and reads keys as
// ReadAnswer does until one of `answers`; returns it with the cursor hidden
// again. `under` paints the row before the question is written; after a
// resize the screen is painted anew and `under` and the question with it.
uint8_t AskLetter(ViewerState& v, std::string_view question, uint8_t offered,
                  std::string_view answers, const std::function<void()>& under = {});

}  // namespace tome
