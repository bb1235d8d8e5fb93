// Pictures drawn in other programs: ANSI art (.ans: CP437 characters with
// colour escapes, 80 columns) and binary screen dumps (.bin: a character and
// an attribute byte per cell, 160 bytes a row). Each row comes out 80 cells
// wide (or as wide as a SAUCE record says, when that is more); cells the
// file never writes are blanks in light grey on black.
//
// A SAUCE record at the end gives the width and, for ANSI art, the height,
// and says whether bit 7 of an attribute is a bright background (iCE
// colours) or blink; blink is dropped, since the viewer shows nothing
// blinking. Without a record bit 7 is taken as a bright background.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_memory.h"
#include "tools/book_source.h"

namespace tome {

// Reads ANSI art. Handles the colour escapes ESC[...m (bold gives the bright
// foreground; blink as above), cursor moves ESC[nA/B/C/D, ESC[r;cH, ESC[s/u,
// CR, LF and tab, and wraps after the last column at once, as a PC does;
// other escapes are skipped. Reading stops at Ctrl-Z.
// False with `error` set when the art would exceed `maxRows` rows.
bool ImportAnsi(std::string_view bytes, int maxRows, std::vector<std::vector<PictureCell>>& rows,
                std::string& error);

// Reads a binary screen dump, rows as wide as a SAUCE record says (else 80).
bool ImportBinaryScreen(std::string_view bytes, int maxRows,
                        std::vector<std::vector<PictureCell>>& rows, std::string& error);

}  // namespace tome
