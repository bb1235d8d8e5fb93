// A look at the screen layer on the real terminal: frames, colours, the code
// page 437 glyphs, a pop-up with its shadow and a line-input field whose text
// is echoed after Enter. Esc in the field ends it.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/terminal_platform.h"
#include "screen/console.h"
#include "screen/keyboard.h"
#include "screen/popups.h"
#include "screen/primitives.h"
#include "screen/screen_init.h"

using namespace tome;

namespace {

// The colour test comes first, so a display without colour is kClassMono whatever HasEgaVga would
// say.
uint8_t VideoClassOf(ScreenLayer& s) {
  if (!IsColourDisplay(s)) return kClassMono;
  return HasEgaVga(s) ? kClassEgaVga : kClassCga;
}

// Both ends are included: 0x01 to 0x1F gives 31 characters. The counter is an int, so a range
// ending at 0xFF would still finish.
std::string Codes(int first, int last) {
  std::string text;
  for (int c = first; c <= last; ++c) text += static_cast<char>(c);
  return text;
}

void DrawSamples(ScreenLayer& s) {
  int rows = s.memory().rows;
  FillRect(s, 1, 1, 80, rows, 7, 0, ' ');
  WriteCentred(s, 1, 80, 1, 15, 1, " Tome screen check ");

  for (int style = 1; style <= 4; ++style) {
    // Left edges fall at 2, 22, 42 and 62. Each box is 18 columns wide, which leaves two blank
    // columns before the next.
    int x1 = 2 + (style - 1) * 20;
    DrawBox(s, x1, 3, x1 + 17, 6, 14, 0, style);
    WriteColoured(s, x1 + 2, 4, 7, 0, "box style " + std::to_string(style));
  }
  FillRect(s, 2, 8, 19, 10, 11, 1, 0xB1);

  for (int colour = 0; colour < 16; ++colour) {
    // Colour 0 goes on background 7, since black on black would not show.
    WriteColoured(s, 22 + colour * 3, 8, colour, colour == 0 ? 7 : 0,
                  " " + std::to_string(colour % 10) + " ");
    // Backgrounds 8 to 15 rely on main having called BlinkOff before the samples are drawn.
    WriteColoured(s, 22 + colour * 3, 9, 15, colour, "   ");  // 8..15: bright, blinking off
  }
  WriteColoured(s, 22, 10, 14, 4, "yellow on red");
  WriteColoured(s, 2, 12, 7, 0, "01h-1Fh: " + Codes(0x01, 0x1F));
  WriteColoured(s, 2, 13, 7, 0, "B0h-DFh: " + Codes(0xB0, 0xDF));
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "screen_check: %s\n", error.c_str());
    return 1;
  }
  Platform& platform = *terminal;
  ScreenLayer s(platform);
  InitScreenLayer(s);
  uint8_t videoClass = VideoClassOf(s);
  BlinkOff(s, videoClass);
  CursorOff(s);
  DrawSamples(s);

  FillRect(s, 40, 14, 80, 21, 7, 0, 0xB0);  // so that the shadow shows
  OpenPopup(s, 45, 15, 76, 19, 15, 4, 6);
  // The 19 characters centred in the 28 columns 47 to 74 get 4 blanks before them and 5 after.
  WriteCentred(s, 47, 74, 16, 15, 4, "A pop-up of style 6");
  WriteCentred(s, 47, 74, 17, 14, 4, "with its shadow");
  WriteCentred(s, 47, 74, 18, 15, 4, "(closes at Esc)");

  int rows = s.memory().rows;
  std::string text;
  uint8_t key = 0;
  for (;;) {
    s.textAttr = 0x30;
    InputField(s, 1, rows, 37, " Type, Enter echoes, Esc ends: ", text, key);
    // A code of 27 with extendedKey set is another key and does not end the loop.
    if (key == 27 && !s.extendedKey) break;
    if (key == 13) {
      // Row 22 is blanked first, or a shorter text would leave the tail of a longer one.
      BlankRect(s, 1, 22, 80, 22, 7, 0);
      WriteColoured(s, 2, 22, 10, 0, "You typed: " + text);
    }
  }

  ClosePopup(s);
  BlinkOn(s, videoClass);
  CursorOn(s);
  s.textAttr = 0x07;
  ConsoleClearScreen(s);
  platform.EndProgram(0);
}
