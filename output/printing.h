// The P command: a range of the book on the printer.
#pragma once

#include <optional>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

// Asks for the printer family, the range, the page length and the two
// questions, then prints the range page by page; Esc stops between lines.
void PrintRange(ViewerState& v);
// The printer can take a job (a parallel port that reports ready, an open
// file or device, a command that can be run).
bool PrinterReady(ViewerState& v);
// A page-length answer read as a signed 16-bit decimal number (blanks
// around it allowed); nullopt when it is none.
std::optional<int16_t> PageLengthAnswer(std::string_view answer);

}  // namespace tome
