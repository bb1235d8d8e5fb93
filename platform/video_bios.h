// The video BIOS (interrupt 10h) of a PC display adapter, answered against
// screen memory. The terminal platform and the test double both hand their
// `VideoInterrupt` calls to a `VideoBios`, so the answers exist only here.
//
// An adapter answers only the services its real counterpart knows; any other
// call leaves the registers as they were, which is how callers tell the
// adapters apart:
//   MDA, CGA  none of 1Ah, 12h, 1Ch, 1003h
//   EGA       12h (EGA information), 1003h
//   MCGA      1Ah, 12h BL=32h (video addressing), 1003h; no EGA information
//   VGA       all of them
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "platform/screen_memory.h"

namespace tome {

// What one adapter and its display answer.
struct AdapterProfile {
  uint8_t videoMode = 3;                      // AH=0Fh answer; 7 is monochrome text
  std::optional<uint8_t> displayCombination;  // AX=1A00h active display code; none: unknown
  bool egaInformation = false;                // AH=12h BL=10h answered (EGA, VGA)
  bool egaMono = false;                       // ... with a monochrome display (BH=1)
  bool videoAddressing = false;               // AH=12h BL=32h answered (MCGA, VGA)
  bool vgaSaveState = false;                  // AX=1C00h answered (VGA)
  bool blinkToggle = false;                   // AX=1003h answered (EGA, MCGA, VGA)
  bool cgaModeRegister = false;               // port 3D8h switches blinking (CGA)
  int fontRows = 25;  // rows of text with the 8x8 font (AX=1112h); 25: none; under 25: all rows
  bool monoEquipment = false;                 // equipment word: initial mode 80x25 monochrome
};

AdapterProfile MdaProfile();
AdapterProfile CgaProfile();
AdapterProfile EgaProfile(bool mono);
AdapterProfile McgaProfile(bool mono);
AdapterProfile VgaProfile(bool mono);

class VideoBios {
 public:
  VideoBios(const AdapterProfile& adapter, ScreenMemory& screen)
      : profile(adapter), screen_(screen) {}

  // One interrupt 10h call (services as listed in platform.h).
  void Interrupt(Registers& regs);
  // Interrupt 11h: bits 4-5 hold the initial video mode (2 colour, 3 mono).
  uint16_t EquipmentWord() const;
  // An output to an I/O port; only the CGA mode-control register acts.
  void WritePort(uint16_t port, uint8_t value);
  // Screen memory as a mode set of the current mode leaves it: `rows` rows of
  // grey blanks (unless keepCells), the cursor at the top left with the
  // mode's underline shape, blinking on.
  void ResetScreen(int rows, bool keepCells = false);

  AdapterProfile profile;

 private:
  void SetMode(uint8_t mode);
  void EgaServices(Registers& regs);

  ScreenMemory& screen_;
};

}  // namespace tome
