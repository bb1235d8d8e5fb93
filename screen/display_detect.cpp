// What the display adapter is, asked of the video BIOS; and blinking.
#include "screen/primitives.h"

namespace tome {

namespace {

Registers Call(ScreenLayer& s, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  s.platform.VideoInterrupt(regs);
  return regs;
}

DisplayKind FromCombinationCode(uint8_t code) {
  switch (code) {
    case 0x00:
      return kDisplayNone;
    case 0x01:
      return kDisplayMda;
    case 0x04:
      return kDisplayEgaColour;
    case 0x05:
      return kDisplayEgaMono;
    case 0x07:
      return kDisplayVgaMono;
    case 0x08:
      return kDisplayVgaColour;
    case 0x0A:
    case 0x0C:
      return kDisplayMcgaColour;
    case 0x0B:
      return kDisplayMcgaMono;
    default:
      return kDisplayCga;
  }
}

constexpr uint16_t kEquipmentVideoMask = 0x0030;
constexpr uint16_t kEquipmentMono = 0x0030;  // initial mode 80x25 monochrome

}  // namespace

uint8_t VideoMode(ScreenLayer& s) {
  return Call(s, 0x0F00).al();
}

// The display combination service (VGA, MCGA) names the display; without it
// the EGA information service tells an EGA from older adapters, and the
// equipment word a monochrome adapter from a colour one.
DisplayKind DetectDisplay(ScreenLayer& s) {
  Registers dcc = Call(s, 0x1A00);
  if (dcc.al() == 0x1A) return FromCombinationCode(dcc.bl());

  Registers ega = Call(s, 0x1200, 0x0010);
  if (ega.bx == 0x0010) {
    bool mono = (s.platform.EquipmentWord() & kEquipmentVideoMask) == kEquipmentMono;
    return mono ? kDisplayMda : kDisplayCga;
  }
  return ega.bh() == 0 ? kDisplayEgaColour : kDisplayEgaMono;
}

bool IsColourDisplay(ScreenLayer& s) {
  switch (DetectDisplay(s)) {
    case kDisplayMda:
    case kDisplayMcgaMono:
    case kDisplayEgaMono:
    case kDisplayVgaMono:
      return false;
    default:
      return VideoMode(s) != 2;
  }
}

// Three probes, any one answered: VGA save-state size, video addressing
// control, EGA information.
bool HasEgaVga(ScreenLayer& s) {
  if (Call(s, 0x1C00, 0, 0x0007).al() == 0x1C) return true;
  if (Call(s, 0x1200, 0x0032).al() == 0x12) return true;
  return Call(s, 0x1200, 0x0010, 0xFFFF).cx != 0xFFFF;
}

namespace {

constexpr uint16_t kCgaModeControl = 0x3D8;

void SetBlink(ScreenLayer& s, uint8_t videoClass, bool blink) {
  if (videoClass == kClassCga) {
    s.platform.WritePort(kCgaModeControl, blink ? 0x29 : 0x09);
  } else if (videoClass == kClassEgaVga) {
    Call(s, 0x1003, blink ? 0x0001 : 0x0000);
  }
}

}  // namespace

void BlinkOff(ScreenLayer& s, uint8_t videoClass) {
  SetBlink(s, videoClass, false);
}
void BlinkOn(ScreenLayer& s, uint8_t videoClass) {
  SetBlink(s, videoClass, true);
}

}  // namespace tome
