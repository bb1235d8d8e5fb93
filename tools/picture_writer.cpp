#include "tools/picture_writer.h"

#include <cstdint>

#include "book/line_reader.h"

namespace tome {

namespace {

// The third byte of the escape triple for a value, or 0 when it is written
// as a plain byte (0 itself is decided by what follows it).
char TripleDigit(uint8_t value) {
  switch (value) {
    case 9:
      return '1';
    case 10:
      return '2';
    case 13:
      return '3';
    case 26:
      return '4';
    case 27:
      return '5';
    default:
      return 0;
  }
}

}  // namespace

std::string EncodePictureLine(const std::vector<PictureCell>& cells, bool coloured) {
  std::vector<uint8_t> values;
  for (size_t i = 0; i < cells.size();) {
    size_t run = 1;
    while (i + run < cells.size() && run < 255 && cells[i + run] == cells[i]) ++run;
    if (coloured) values.push_back(cells[i].attr);
    values.push_back(cells[i].ch);
    values.push_back(static_cast<uint8_t>(run));
    i += run;
  }
  // Written from the end, so that each 0 knows the byte that follows it.
  std::string tail;
  uint8_t next = kCR;
  for (size_t i = values.size(); i-- > 0;) {
    const uint8_t v = values[i];
    std::string piece;
    if (const char digit = TripleDigit(v)) {
      piece = {'\0', '\0', digit};
    } else if (v == 0 && next == 0) {
      piece = {'\0', '\0', '0'};
    } else {
      piece = std::string(1, static_cast<char>(v));
    }
    next = static_cast<uint8_t>(piece[0]);
    tail.insert(0, piece);
  }
  return std::string(1, static_cast<char>(coloured ? kColouredPicture : kPlainPicture)) + tail;
}

}  // namespace tome
