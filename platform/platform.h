// The platform layer: our stand-in for the PC's BIOS and the DOS console.
//
// Everything above this folder talks to the machine only through the
// `Platform` interface below: the video BIOS (answers about the adapter, the
// cursor, blinking), screen memory, the keyboard, and the clock. The real
// implementation (terminal_platform.h) shows screen memory on a terminal
// as its terminfo entry describes it; the test double (tests/support/fake_platform.h) answers as
// an MDA, CGA, EGA, MCGA or VGA would, feeds scripted keys and keeps a fixed
// clock.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen_memory.h"

namespace tome {

// The registers of a BIOS call. Only the 16-bit general registers are used.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
  void set_bl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
  void set_cl(uint8_t v) { cx = (cx & 0xFF00) | v; }
  void set_ch(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
  void set_dl(uint8_t v) { dx = (dx & 0xFF00) | v; }
  void set_dh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }
};

// A date from the clock.
struct Date {
  int year = 1980, month = 1, day = 1;
};

// A key as the BIOS keyboard service reports it: `ascii` is the character,
// or 0 for a key without one, in which case `scan` is its PC scan code.
struct BiosKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
};

// Scan code reported (with ascii 0) once after the terminal changed size.
// No PC key has it, so every key loop ignores it; the viewer's main loop takes
// it as the moment to pick up the new number of rows.
constexpr uint8_t kResizeScan = 0xFF;

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Video BIOS (interrupt 10h) ---------------------------------------
  // The services the screen layer uses, with the registers as on a PC:
  //   AH=00h set mode (AL=3: 80x25 colour text; resets the row count to 25,
  //          or to the display's rows where it has fewer)
  //   AH=01h cursor shape (CH start, CL end; CX=2000h hides the cursor)
  //   AH=02h set cursor position (DH row, DL column, from 0; BH page)
  //   AH=03h read cursor (DH,DL position; CH,CL shape)
  //   AH=0Fh video mode (AL mode, AH columns, BH page)
  //   AX=1003h blink/intensity (BL=0 bright backgrounds, BL=1 blinking)
  //   AX=1112h 8x8 font (text mode of as many rows as the display has, 24..50)
  //   AH=12h  EGA information / video addressing (BL=10h, BL=32h)
  //   AX=1A00h read display combination (AL=1Ah, BL active display code)
  //   AX=1C00h VGA save-state size (AL=1Ch on a VGA)
  // A service the adapter does not know leaves the registers unchanged.
  virtual void VideoInterrupt(Registers& regs) = 0;

  // The BIOS equipment word (interrupt 11h); bits 4-5 give the initial video mode.
  virtual uint16_t EquipmentWord() = 0;

  // An output to an I/O port (only the CGA mode-control register 3D8h is used).
  virtual void WritePort(uint16_t port, uint8_t value) = 0;

  // --- Screen memory ------------------------------------------------------
  // The text screen: 80 columns, `rows` rows, 2-byte cells.
  virtual ScreenMemory& Screen() = 0;

  // Shows screen memory and the cursor on the real display. Called before
  // every wait (key, key test, pause); a test double records nothing.
  virtual void Present() = 0;
  // The terminal shows what was written to it from elsewhere (an export or
  // a print job sent to the terminal itself): the next present draws every
  // cell again.
  virtual void RepaintAll() {}

  // --- Keyboard (interrupt 16h) -------------------------------------------
  // True when a key is waiting; nothing is consumed. Presents first.
  virtual bool KeyAvailable() = 0;

  // Waits for a key without using processor time and takes it. Presents first.
  virtual BiosKey ReadKey() = 0;

  // --- Clock --------------------------------------------------------------
  virtual Date Today() = 0;
  virtual void Pause(int milliseconds) = 0;

  // Sounds the bell (console output of character 7).
  virtual void Bell() {}

  // --- Process --------------------------------------------------------------
  // A line the program wrote to its standard output while the screen was in
  // use (the colour-scheme message): it is shown on the terminal's normal
  // screen once the terminal has been given back.
  virtual void KeepOnNormalScreen(const std::string& line) = 0;

  // --- Another program on the terminal ----------------------------------
  // ReleaseTerminal lends the terminal to another program: its normal screen,
  // cleared and showing what screen memory holds (the cursor where screen
  // memory has it), its normal mode, and the signal dispositions found at
  // start. ReclaimTerminal takes it back once the program has ended (raw
  // mode, our signal handling) but stays on the screen the program left:
  // until ShowOwnScreen, a present sends only the cells changed since the
  // release, so a line can be written over the program's output.
  // ShowOwnScreen returns to the program's own screen, repainted whole.
  virtual void ReleaseTerminal() {}
  virtual void ReclaimTerminal() {}
  virtual void ShowOwnScreen() {}

  // Gives the terminal back in its normal mode and ends the program. The test
  // double throws `ProgramEnded` instead, so a test can see the exit code.
  [[noreturn]] virtual void EndProgram(int exitCode) = 0;
};

// Thrown by the test double's EndProgram.
struct ProgramEnded {
  int exitCode;
};

}  // namespace tome
