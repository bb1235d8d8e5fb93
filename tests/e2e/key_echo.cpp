// Shows every key report the terminal platform produces, for the end-to-end
// tests of the terminal: row 1 tells the text mode's rows, row 2 the last
// key as "key N: ascii=HH scan=HH", rows 3 onwards the keys before it. Q
// ends it; the line "key_echo: N keys" stays on the normal screen.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/terminal_platform.h"

using namespace tome;

namespace {

void Write(ScreenMemory& screen, int row, const std::string& text, uint8_t attribute = 0x07) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    size_t i = static_cast<size_t>(column - 1);
    screen.Char(column, row) = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    screen.Attr(column, row) = attribute;
  }
}

void ShowHeader(ScreenMemory& screen) {
  for (int row = 1; row <= screen.rows; ++row) Write(screen, row, "");
  Write(screen, 1, "key_echo rows=" + std::to_string(screen.rows), 0x1F);
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::Open(error);
  if (!terminal) {
    std::fprintf(stderr, "key_echo: %s\n", error.c_str());
    return 1;
  }
  ScreenMemory& screen = terminal->Screen();
  screen.blink = false;
  screen.cursorHidden = true;
  ShowHeader(screen);
  std::string previous;
  for (int count = 1;; ++count) {
    BiosKey key = terminal->ReadKey();
    if (key.ascii == 0 && key.scan == kResizeScan) ShowHeader(screen);
    char text[64];
    std::snprintf(text, sizeof text, "key %d: ascii=%02X scan=%02X", count, key.ascii, key.scan);
    Write(screen, 2, text, 0x70);
    int row = 3 + (count - 1) % (screen.rows - 2);
    Write(screen, row, text);
    if (key.ascii == 'q' || key.ascii == 'Q') {
      terminal->KeepOnNormalScreen("key_echo: " + std::to_string(count) + " keys");
      terminal->EndProgram(0);
    }
  }
}
