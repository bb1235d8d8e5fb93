// Pictures written in the source: rows of characters, an optional paint
// grid of colour keys, or rows imported from an ANSI or binary screen file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "tools/book_source.h"
#include "tools/source_reader.h"

namespace tome {

constexpr int kPictureRowMax = 255;
constexpr int kMenuPictureRows = 50, kMenuPictureWidth = 80;

using ColourKeys = std::map<char32_t, uint8_t>;
using CellRow = std::vector<PictureCell>;

struct PictureBlock {
  SourcePlace place;  // the @picture or @picture-menu line
  bool menu = false;
  std::optional<uint8_t> colour;  // colour= option
  int width = 0;                  // width= option, 0 when not given
  std::vector<SourceLine> rows;   // the characters as written
  std::vector<SourceLine> paint;  // colour keys, after @paint
  bool painting = false;
  bool imported = false;  // rows come from a file instead
  std::vector<CellRow> importedRows;
  ColourKeys keys;  // the keys in force at @end
};

// Makes the picture's lines: coloured picture lines, padded to the picture's
// width, when it has colours of its own, else plain picture lines without
// trailing blanks. `base` is the colour of unpainted cells when the block
// names none.
bool BuildPicture(const PictureBlock& block, uint8_t base, std::vector<BookLine>& lines,
                  Diagnostics& diag);

}  // namespace tome
