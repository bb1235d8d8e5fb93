// The real platform: screen memory shown on the terminal of standard input
// and output, keys read from it, the system clock.
//
// The terminal is described by its terminfo entry (TERM). While the program
// runs the terminal is in its alternate screen, in raw mode with flow control
// off (so Ctrl+S and Ctrl+Q arrive as keys) and with its keypad transmitting;
// the signal keys keep their meaning (Ctrl+C, Ctrl+\ end the program, Ctrl+Z
// suspends it). It is given back in its normal mode on every way out:
// EndProgram, the destructor, exit(), and every signal whose default ends
// the program (terminal_signals.h); a stop gives it back too, and the
// continue in the foreground takes it again and repaints.
//
// The display answers as a colour VGA (video mode 3, display code 08h), or
// as a monochrome VGA (mode 7, code 07h) when the terminal has fewer than 8
// colours or NO_COLOR is set to a non-empty value. The screen has as many
// rows as the terminal, 24 to 50 (a taller terminal shows 50), and sits at
// its top left; the 8x8 font gives those rows too. While the terminal is
// smaller than 80 x 24 it shows a short notice instead, which Q, Esc (and
// Ctrl+C) leave, ending the program. When the terminal
// changes size the screen is repainted, the new row count goes into screen
// memory, and ReadKey reports BiosKey{0, kResizeScan} once.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/screen_flush.h"
#include "platform/terminal_caps.h"
#include "platform/video_bios.h"

namespace tome {

class TerminalPlatform : public Platform {
 public:
  // Reads the terminal's description and takes the terminal over. When
  // that is not possible (TERM unknown or unusable, no terminal on standard
  // input and output) it returns nullptr and a message for the user (without
  // the program's name), before the terminal has been touched; the program
  // then ends with exit code 1.
  static std::unique_ptr<TerminalPlatform> Open(std::string& error);

  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // --- Platform ---
  void VideoInterrupt(Registers& regs) override { bios_.Interrupt(regs); }
  uint16_t EquipmentWord() override { return bios_.EquipmentWord(); }
  void WritePort(uint16_t port, uint8_t value) override { bios_.WritePort(port, value); }
  ScreenMemory& Screen() override { return screen_; }
  void Present() override;
  void RepaintAll() override { repaint_ = true; }
  bool KeyAvailable() override;
  BiosKey ReadKey() override;
  Date Today() override;
  void Pause(int milliseconds) override;
  void Bell() override;
  void KeepOnNormalScreen(const std::string& line) override { keptLines_.push_back(line); }
  [[noreturn]] void EndProgram(int exitCode) override;

  void ReleaseTerminal() override;
  void ReclaimTerminal() override;
  void ShowOwnScreen() override;

 private:
  TerminalPlatform(TerminalCaps caps, ColourModel model);

  bool TakeTerminal(std::string& error, bool enterScreen = true);
  void GiveBackTerminal();
  void PrintKeptLines();
  void CheckSize(bool reportResize);
  void ShowSizeNotice();
  void Send(const std::string& bytes);
  void NoteRegion();
  void WaitForInput(int timeoutMs);
  [[noreturn]] void TerminalGone();

  TerminalCaps caps_;             // what the terminal can do
  ScreenMemory screen_;           // what the program draws
  VideoBios bios_;                // the adapter the program sees
  ScreenFlush flush_;             // screen memory to terminal bytes
  ScreenMemory shown_;            // what the terminal shows
  TerminalState state_;           // the terminal's cursor and attributes
  std::string out_;               // the bytes of one Present; keeps its room
  KeyDecoder decoder_;            // terminal bytes to keys
  bool active_ = false;           // the terminal is ours (raw, alternate screen)
  bool repaint_ = true;           // the next Present draws everything
  bool tooSmall_ = false;         // the terminal is under 80 x 24
  bool noticeShown_ = false;      // ... and the notice about it is on it
  bool resizeToReport_ = false;   // ReadKey owes a kResizeScan report
  bool lent_ = false;             // another program has (or last had) the terminal
  bool regionNoted_ = false;      // the signal handlers know of a scroll region to reset
  ScreenMemory lentScreen_;       // screen memory when the terminal was lent
  bool normalModeKnown_ = false;  // normalMode_ holds the modes found at start
  int terminalRows_ = 25, terminalColumns_ = 80;
  int64_t lastTickMs_ = 0;              // when the decoder last heard of bytes or time
  termios normalMode_{};                // the terminal's modes found at start
  std::vector<std::string> keptLines_;  // for the normal screen at the end
};

}  // namespace tome
