// The stored form of a picture line: its kind byte, then runs of equal cells
// as (attribute,) character, count, each value a plain byte or an escape
// triple.
#pragma once

#include <string>
#include <vector>

#include "tools/book_source.h"

namespace tome {

// The stored bytes of a picture line, without the carriage return. Runs of
// equal cells become one cell of up to 255 copies. 13 is always written as
// a triple, and so are 9, 10, 26 and 27; a 0 is a triple where the next
// stored byte would be 0, else a plain byte.
std::string EncodePictureLine(const std::vector<PictureCell>& cells, bool coloured);

}  // namespace tome
