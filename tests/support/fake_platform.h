// A test double of the platform: answers the video BIOS as a chosen adapter
// would, feeds scripted keys and keeps a fixed clock. Nothing waits.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/video_bios.h"

namespace tome {

enum class Adapter { Mda, Cga, EgaColour, EgaMono, McgaColour, McgaMono, VgaColour, VgaMono };

// The BIOS answers of each adapter.
AdapterProfile ProfileOf(Adapter adapter);

class FakePlatform : public Platform {
 public:
  // The screen starts as `rows` rows (24..50) of grey blanks (07h), cursor
  // at the top left with the underline shape, blinking on. Any count but 25
  // is the display's own, which the 8x8 font and (under 25) a mode set give.
  explicit FakePlatform(Adapter adapter = Adapter::VgaColour, int rows = 25);

  // --- Platform ---
  void VideoInterrupt(Registers& regs) override { bios.Interrupt(regs); }
  uint16_t EquipmentWord() override { return bios.EquipmentWord(); }
  void WritePort(uint16_t port, uint8_t value) override;
  ScreenMemory& Screen() override { return screen_; }
  void Present() override {
    ++presents;
    if (onPresent) onPresent();
  }
  bool KeyAvailable() override;
  // With no key left in the script: throws NoMoreKeys, so a test that waits
  // for more keys than it scripted fails instead of hanging.
  BiosKey ReadKey() override;
  Date Today() override { return today; }
  void Pause(int milliseconds) override {
    if (onWait) onWait();
    pausedMs += milliseconds;
  }
  void KeepOnNormalScreen(const std::string& line) override { normalScreen.push_back(line); }
  [[noreturn]] void EndProgram(int exitCode) override;
  void Bell() override { ++bells; }
  void ReleaseTerminal() override { terminalEvents.push_back("release"); }
  void ReclaimTerminal() override { terminalEvents.push_back("reclaim"); }
  void ShowOwnScreen() override { terminalEvents.push_back("own screen"); }

  // --- Script ---
  void PushChar(uint8_t ascii);         // an ordinary key
  void PushText(const std::string& s);  // one ordinary key a character
  void PushScan(uint8_t scan);          // a key without a character
  // The terminal changes to `newRows` rows (24..50): when the key is read
  // the screen takes that many rows (and so does the 8x8 font), and the key
  // reads as ascii 0, scan kResizeScan.
  void PushResize(int newRows);
  size_t KeysLeft() const { return keys_.size(); }
  // The reader types only when the program waits for a key: KeyAvailable
  // does not see the scripted keys, so a long job runs through its pauses.
  bool noTypeAhead = false;

 private:
  ScreenMemory screen_;  // before `bios`, which keeps a reference to it

 public:
  VideoBios bios;
  // Video mode of the adapter (3, or 7 on MDA; 2 to test the mode-2 rule, or
  // a graphics mode to test the switch to text).
  uint8_t& videoMode = bios.profile.videoMode;
  int& fontRows = bios.profile.fontRows;  // rows the 8x8 font gives (24..50; 25 where none)
  uint8_t lastPort3D8 = 0;                // last value written to the CGA mode register
  int presents = 0;
  int pausedMs = 0;
  int bells = 0;
  Date today{2026, 12, 22};
  std::vector<std::string> normalScreen;
  // Called at every key test and key read (before the answer) and every
  // pause: lets a test look at the screen, or push a key, while an
  // operation polls the keyboard or waits.
  std::function<void()> onWait;
  // Called at every present: what the terminal is sent at that moment.
  std::function<void()> onPresent;
  std::vector<std::string> terminalEvents;  // the terminal lent to a program and taken back
  // Called as each key is read, before it is taken: a test can look at the
  // screen a key loop waits on.
  std::function<void()> onReadKey;

  // The rows of the screen as text: each character mapped through a
  // printable stand-in (00h and FFh become blanks, the others below 32 and
  // 127..254 become '?', unless glyphs is true, which gives UTF-8 of code
  // page 437).
  std::string RowText(int row, bool glyphs = false) const;

  Adapter adapter;

 private:
  std::deque<BiosKey> keys_;
  std::deque<int> resizes_;
};

struct NoMoreKeys {};

}  // namespace tome
