// The codes a stored line is written in: its end, tabs, form feeds, the
// picture and literal markers, the style codes and the phrase codes.
#pragma once

#include <cstdint>

namespace tome {

constexpr uint8_t kCR = 13, kTab = 9, kFormFeed = 12, kLiteralMarker = 1;
constexpr uint8_t kColouredPicture = 27, kPlainPicture = 0;
constexpr uint8_t kContinuationMark = 175, kShiftMark = 174;

// Style codes: first emphasis on 6 / off 5, second 16 / 17, third 3 / 4.
constexpr uint8_t kEmph1On = 6, kEmph1Off = 5, kEmph2On = 16, kEmph2Off = 17, kEmph3On = 3,
                  kEmph3Off = 4;
// Tested for every byte of a line, so kept inline.
constexpr bool IsPhraseCode(uint8_t c) { return c >= 127 && c <= 254; }
constexpr bool IsStyleCode(uint8_t c) { return (c >= 3 && c <= 6) || c == 16 || c == 17; }

}  // namespace tome
