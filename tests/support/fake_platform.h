// A test double of the platform: answers the video BIOS as a chosen adapter
// would, feeds scripted keys and keeps a fixed clock. Nothing waits.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tome {

enum class Adapter { Mda, Cga, EgaColour, EgaMono, McgaColour, McgaMono, VgaColour, VgaMono };

class FakePlatform : public Platform {
 public:
  explicit FakePlatform(Adapter adapter = Adapter::VgaColour, int rows = 25);

  // --- Platform ---
  void VideoInterrupt(Registers& regs) override;
  uint16_t EquipmentWord() override;
  void WritePort(uint16_t port, uint8_t value) override;
  ScreenMemory& Screen() override { return screen_; }
  void Present() override { ++presents; }
  bool KeyAvailable() override;
  // With no key left in the script: throws NoMoreKeys, so a test that waits
  // for more keys than it scripted fails instead of hanging.
  BiosKey ReadKey() override;
  Date Today() override { return today; }
  void Pause(int milliseconds) override { pausedMs += milliseconds; }
  void KeepOnNormalScreen(const std::string& line) override { normalScreen.push_back(line); }
  [[noreturn]] void EndProgram(int exitCode) override;

  // --- Script ---
  void PushChar(uint8_t ascii);          // an ordinary key
  void PushText(const std::string& s);   // one ordinary key a character
  void PushScan(uint8_t scan);           // a key without a character
  void PushResize(int newRows);          // the terminal changes to 25, 43 or 50 rows

  // Video mode of the adapter (3, or 7 on MDA; 2 to test the mode-2 rule, or
  // a graphics mode to test the switch to text).
  uint8_t videoMode = 3;
  int fontRows;              // rows the 8x8 font gives (43/50; 25 where none)
  uint8_t lastPort3D8 = 0;   // last value written to the CGA mode register
  int presents = 0;
  int pausedMs = 0;
  Date today{2026, 12, 22};
  std::vector<std::string> normalScreen;

  // The rows of the screen as text: each character mapped through a
  // printable stand-in (below 32 and 127..255 become '?' unless glyphs is
  // true, which gives UTF-8 of code page 437).
  std::string RowText(int row, bool glyphs = false) const;

  Adapter adapter;

 private:
  ScreenMemory screen_;
  std::deque<BiosKey> keys_;
  std::deque<int> resizes_;
};

struct NoMoreKeys {};

}  // namespace tome
