/*
 * Turns a picture block into book lines made of attribute and character cells. Imported rows
 * already hold cells and are copied after a width check; written rows go through a first pass that
 * checks them and settles the picture's width, then a second that lays the paint grid over the
 * characters. Lines are appended to the caller's vector as they are made, so a false return can
 * leave some of them there.
 */
#include "tools/picture_block.h"

#include <algorithm>

#include "tools/text_line.h"

namespace tome {

namespace {

// A row past the end counts as width 0, so the character grid and the paint grid may differ in
// height.
int RowWidth(const std::vector<SourceLine>& rows, size_t i) {
  return i < rows.size() ? static_cast<int>(rows[i].text.size()) : 0;
}

bool BuildImported(const PictureBlock& block, std::vector<BookLine>& lines, Diagnostics& diag) {
  for (const CellRow& row : block.importedRows) {
    if (block.menu && row.size() > static_cast<size_t>(kMenuPictureWidth))
      return diag.Fail(block.place, "the art is " + std::to_string(row.size()) +
                                        " columns wide; a picture menu has at most 80");
    BookLine line;
    line.place = block.place;
    line.form = LineForm::ColouredPicture;
    line.cells = row;
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace

bool BuildPicture(const PictureBlock& block, uint8_t base, std::vector<BookLine>& lines,
                  Diagnostics& diag) {
  if (block.imported) return BuildImported(block, lines, diag);
  const size_t rowCount = std::max(block.rows.size(), block.paint.size());
  if (rowCount == 0) return diag.Fail(block.place, "the picture has no rows");
  const bool coloured = block.menu || block.colour || !block.paint.empty();
  const uint8_t baseAttr = block.colour.value_or(base);
  const int maxWidth = block.menu ? kMenuPictureWidth : kPictureRowMax;

  int width = block.width;
  for (size_t i = 0; i < rowCount; ++i) {
    const int w = std::max(RowWidth(block.rows, i), RowWidth(block.paint, i));
    const SourceLine& at = i < block.rows.size() ? block.rows[i] : block.paint[i];
    if (w > maxWidth)
      return diag.Fail(at.place.AtColumn(maxWidth + 1),
                       "a picture row is at most " + std::to_string(maxWidth) + " columns wide");
    if (block.width > 0 && w > block.width)
      return diag.Fail(at.place.AtColumn(block.width + 1),
                       "the row is wider than width=" + std::to_string(block.width));
    // Without width= the widest row of either grid decides: character rows of 3 and 7 with a paint
    // row of 9 give 9.
    if (block.width == 0) width = std::max(width, w);
  }
  if (block.menu) width = kMenuPictureWidth;

  for (size_t i = 0; i < rowCount; ++i) {
    BookLine line;
    line.form = coloured ? LineForm::ColouredPicture : LineForm::PlainPicture;
    line.place = i < block.rows.size() ? block.rows[i].place : block.paint[i].place;
    const std::u32string empty;
    const std::u32string& chars = i < block.rows.size() ? block.rows[i].text : empty;
    const std::u32string& keys = i < block.paint.size() ? block.paint[i].text : empty;
    // A coloured row runs to the full width, filled up with blanks in the base colour; a plain row
    // ends with its own characters.
    for (int col = 0; col < (coloured ? width : static_cast<int>(chars.size())); ++col) {
      PictureCell cell{baseAttr, ' '};
      if (col < static_cast<int>(chars.size())) {
        const SourcePlace place = block.rows[i].place.AtColumn(col + 1);
        if (chars[col] == U'\t') return diag.Fail(place, "a tab in a picture row; use blanks");
        const int code = chars[col] == kNulGlyph ? 0 : MapCharacter(chars[col], place, diag);
        if (code < 0) return false;
        cell.ch = static_cast<uint8_t>(code);
      }
      // A blank in the paint grid, or a paint row that is too short, leaves the base colour in
      // place.
      if (col < static_cast<int>(keys.size()) && keys[col] != U' ') {
        const auto key = block.keys.find(keys[col]);
        if (key == block.keys.end())
          return diag.Fail(block.paint[i].place.AtColumn(col + 1),
                           "no @key defines this colour key");
        cell.attr = key->second;
      }
      line.cells.push_back(cell);
    }
    // Only blanks are cut; a trailing code 0 cell stays.
    if (!coloured)
      while (!line.cells.empty() && line.cells.back().ch == ' ') line.cells.pop_back();
    lines.push_back(std::move(line));
  }
  return true;
}

}  // namespace tome
