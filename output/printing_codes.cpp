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
    {"\033(s5B", "\033E"},     // boldOn
    {"\033(s0B", "\033F"},     // boldOff
    {"\033(s1S", "\0334"},     // italicOn
    {"\033(s0S", "\0335"},     // italicOff
    {"\033&dD", "\033-\001"},  // underlineOn
    {"\033&d@", "\033-\0"s},   // underlineOff
    {"", "\033C"},             // jobStart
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

std::string PrinterReset(const ViewerState& v) {
  return v.printerIsHP ? "\033E" : "\033@";
}

}  // namespace tome
