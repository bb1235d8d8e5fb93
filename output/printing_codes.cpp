#include "output/printing_codes.h"

#include <string>

#include "book/line_reader.h"

namespace tome {

namespace {

using namespace std::string_literals;

// Each slot for HP (stroke weight, style and underline of PCL) and for
// Epson (emphasized, italic, underline, and the page length in lines, whose
// byte PrintRange sends after the slot).
struct CodePair {
  std::string hp, epson;
};
const CodePair kCodes[] = {
    {"\x1B(s5B", "\x1B" "E"},
    {"\x1B(s0B", "\x1B" "F"},
    {"\x1B(s1S", "\x1B" "4"},
    {"\x1B(s0S", "\x1B" "5"},
    {"\x1B&dD", "\x1B-\x01"},
    {"\x1B&d@", "\x1B-\0"s},
    {"", "\x1B" "C"},
};

}  // namespace

void LoadPrinterCodes(ViewerState& v) {
  for (int slot = kBoldOn; slot <= kJobStart; ++slot) {
    v.printerCodes[slot] = v.printerIsHP ? kCodes[slot].hp : kCodes[slot].epson;
  }
  v.pageLength = kDefaultPageLength;
}

int PrinterCodeFor(uint8_t styleCode) {
  switch (styleCode) {
    case kEmph1On:
      return kBoldOn;
    case kEmph1Off:
      return kBoldOff;
    case kEmph2On:
      return kItalicOn;
    case kEmph2Off:
      return kItalicOff;
    case kEmph3On:
      return kUnderlineOn;
    case kEmph3Off:
      return kUnderlineOff;
    default:
      return -1;
  }
}

}  // namespace tome
