#include "platform/video_bios.h"

#include <algorithm>

namespace tome {

AdapterProfile MdaProfile() {
  AdapterProfile p;
  p.videoMode = 7;
  p.monoEquipment = true;
  return p;
}

AdapterProfile CgaProfile() {
  AdapterProfile p;
  p.videoMode = 3;
  p.cgaModeRegister = true;
  return p;
}

AdapterProfile EgaProfile(bool mono) {
  AdapterProfile p;
  p.videoMode = mono ? 7 : 3;
  p.egaInformation = true;
  p.egaMono = mono;
  p.blinkToggle = true;
  p.fontRows = 43;
  p.monoEquipment = mono;
  return p;
}

// An MCGA drives a monochrome display in grey shades of the colour modes,
// never in mode 7.
AdapterProfile McgaProfile(bool mono) {
  AdapterProfile p;
  p.videoMode = 3;
  p.displayCombination = mono ? 0x0B : 0x0C;
  p.videoAddressing = true;
  p.blinkToggle = true;
  return p;
}

AdapterProfile VgaProfile(bool mono) {
  AdapterProfile p;
  p.videoMode = mono ? 7 : 3;
  p.displayCombination = mono ? 0x07 : 0x08;
  p.egaInformation = true;
  p.egaMono = mono;
  p.videoAddressing = true;
  p.vgaSaveState = true;
  p.blinkToggle = true;
  p.fontRows = 50;
  p.monoEquipment = mono;
  return p;
}

void VideoBios::Interrupt(Registers& regs) {
  switch (regs.ah()) {
    case 0x00:
      SetMode(regs.al());
      break;
    case 0x01:
      screen_.cursorStart = regs.ch();
      screen_.cursorEnd = regs.cl();
      screen_.cursorHidden = (regs.ch() & 0x20) != 0 || (regs.ch() == 0 && regs.cl() == 0);
      break;
    case 0x02:
      screen_.cursorRow = regs.dh() + 1;
      screen_.cursorColumn = regs.dl() + 1;
      break;
    case 0x03:
      regs.set_dh(static_cast<uint8_t>(screen_.cursorRow - 1));
      regs.set_dl(static_cast<uint8_t>(screen_.cursorColumn - 1));
      regs.set_ch(screen_.cursorStart);
      regs.set_cl(screen_.cursorEnd);
      break;
    case 0x0F:
      regs.set_al(profile.videoMode);
      regs.set_ah(kScreenColumns);
      regs.set_bh(0);
      break;
    case 0x10:
      if (regs.al() == 0x03 && profile.blinkToggle) screen_.blink = regs.bl() != 0;
      break;
    case 0x11:
      if (regs.al() == 0x12 && profile.egaInformation) {
        screen_.rows = std::clamp(profile.fontRows, kMinScreenRows, kMaxScreenRows);
      }
      break;
    case 0x12:
      EgaServices(regs);
      break;
    case 0x1A:
      if (regs.al() == 0x00 && profile.displayCombination) {
        regs.set_al(0x1A);
        regs.set_bl(*profile.displayCombination);
        regs.set_bh(0x00);  // no second display
      }
      break;
    case 0x1C:
      if (profile.vgaSaveState) {
        regs.set_al(0x1C);
        regs.bx = 0x000C;  // buffer size in 64-byte blocks for all states
      }
      break;
    default:
      break;
  }
}

// AH=12h, "alternate select": BL=10h reports the EGA, BL=32h switches video
// addressing. Other subservices are not used and go unanswered.
void VideoBios::EgaServices(Registers& regs) {
  if (regs.bl() == 0x10 && profile.egaInformation) {
    regs.set_bh(profile.egaMono ? 1 : 0);
    regs.set_bl(0x03);                           // 256 KB of display memory
    regs.set_ch(0x00);                           // feature bits
    regs.set_cl(profile.egaMono ? 0x0B : 0x09);  // switch settings
  } else if (regs.bl() == 0x32 && profile.videoAddressing) {
    regs.set_al(0x12);
  }
}

// Bit 7 of the mode asks to keep screen memory as it is. A text mode has 25
// rows, or fewer where the display has fewer (a terminal of 24 rows).
void VideoBios::SetMode(uint8_t mode) {
  profile.videoMode = mode & 0x7F;
  ResetScreen(std::clamp(profile.fontRows, kMinScreenRows, 25), (mode & 0x80) != 0);
}

void VideoBios::ResetScreen(int rows, bool keepCells) {
  screen_.rows = rows;
  if (!keepCells) {
    for (size_t i = 0; i < screen_.bytes.size(); i += 2) {
      screen_.bytes[i] = ' ';
      screen_.bytes[i + 1] = 0x07;
    }
  }
  bool mono = profile.videoMode == 7;
  screen_.cursorColumn = 1;
  screen_.cursorRow = 1;
  screen_.cursorStart = mono ? 11 : 6;
  screen_.cursorEnd = mono ? 12 : 7;
  screen_.cursorHidden = false;
  screen_.blink = true;
}

uint16_t VideoBios::EquipmentWord() const {
  constexpr uint16_t kFloppyAndOneDrive = 0x0001;
  return kFloppyAndOneDrive | ((profile.monoEquipment ? 3 : 2) << 4);
}

void VideoBios::WritePort(uint16_t port, uint8_t value) {
  if (port == 0x3D8 && profile.cgaModeRegister) screen_.blink = (value & 0x20) != 0;
}

}  // namespace tome
