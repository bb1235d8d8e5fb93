// The control strings of the two printer families.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer_state.h"

namespace tome {

// The slots of ViewerState::printerCodes.
enum PrinterCode {
  kBoldOn,
  kBoldOff,
  kItalicOn,
  kItalicOff,
  kUnderlineOn,
  kUnderlineOff,
  kJobStart,
};

constexpr int16_t kDefaultPageLength = 66;

// Fills printerCodes for printerIsHP (HP PCL or Epson ESC/P) and sets
// pageLength to 66.
void LoadPrinterCodes(ViewerState& v);

// The command that resets the printer of the family printerIsHP names:
// ESC "E" for HP PCL, ESC "@" for Epson ESC/P.
std::string PrinterReset(const ViewerState& v);

// The slot a style code is printed with: bold for the first emphasis,
// italic for the second, underline for the third; -1 for any other byte.
int PrinterCodeFor(uint8_t styleCode);

}  // namespace tome
