// Pictures drawn in other programs: ANSI art (.ans: CP437 characters with
// colour escapes, 80 columns) and binary screen dumps (.bin: a character and
// an attribute byte per cell, 160 bytes a row). Each row comes out 80 cells
// wide; cells the file never writes are blanks in light grey on black.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_memory.h"
#include "tools/book_source.h"

namespace tome {

// Reads ANSI art. Handles the colour escapes ESC[...m (bold gives the bright
// foreground, blink the bright background), cursor moves ESC[nA/B/C/D,
// ESC[r;cH, ESC[s/u, CR and LF, and wraps at column 80; other escapes are
// skipped. Reading stops at Ctrl-Z (the SAUCE record that may follow).
// False with `error` set when the art would exceed `maxRows` rows.
bool ImportAnsi(std::string_view bytes, int maxRows, std::vector<std::vector<PictureCell>>& rows,
                std::string& error);

// Reads a binary screen dump; a SAUCE record at the end is dropped.
bool ImportBinaryScreen(std::string_view bytes, int maxRows,
                        std::vector<std::vector<PictureCell>>& rows, std::string& error);

}  // namespace tome
