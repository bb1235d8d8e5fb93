// The print stream: what goes to the printer for the characters, lines and
// pages of a job, each write followed by the I/O-result check.
#pragma once

#include <cstdint>
#include <string_view>

#include "viewer/viewer_state.h"

namespace tome {

// Sends bytes to the printer, then CheckIo (whose result printing drops).
void SendCodes(ViewerState& v, std::string_view bytes);
// jobStart, and for Epson one byte holding pageLength.
void SendJobStart(ViewerState& v);
// The header of a page: the page number ending in column 73, "." and five
// empty lines; with markedOutput two empty lines and no number.
void PrintPageHeader(ViewerState& v);
// Form feed, the next page number, the pause question when the job pauses,
// and the new page's header. True when the reader declined to go on.
bool PageBreak(ViewerState& v);
// Sends one character of line `line` as the printer family and the
// reader's answers want it; true when a page break in it was declined.
bool PrintChar(ViewerState& v, uint8_t c, uint16_t line);
// The empty lines that fill the last page of a normal job up to pageLength.
void SendFiller(ViewerState& v);
// "  PRINTING (press Esc to cancel)  " on the bottom row, yellow on blue.
void ShowPrinting(ViewerState& v);

}  // namespace tome
