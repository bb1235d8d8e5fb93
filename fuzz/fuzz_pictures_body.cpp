// The picture import (ANSI art and binary screens) fed arbitrary files; each
// row it makes is stored as a book's picture line and read back.
#include <string_view>
#include <vector>

#include "book/line_reader.h"
#include "fuzz/harnesses.h"
#include "tests/support/book_builder.h"
#include "tools/ansi_import.h"
#include "tools/picture_writer.h"

namespace tome {

namespace {

constexpr int kMaxRows = 40;  // half a block of the largest stored rows each side
constexpr size_t kMaxWidth = 255;  // a SAUCE record may make rows wider than 80

// The cells of a stored picture line, as the viewer's reader walks them.
std::vector<PictureCell> ReadBack(LineReader& r, uint16_t line) {
  uint32_t pos = OpenLine(r, line);
  std::vector<PictureCell> cells;
  while (r.At(pos) != kCR) {
    ReadPictureCell(r, pos);
    for (int i = 0; i < r.cellCount; ++i) cells.push_back(PictureCell{r.cellAttr, r.cellChar});
  }
  return cells;
}

}  // namespace

// Invariants: every row has the same width, 80 cells or the wider one a
// SAUCE record gives (at most 255); no more rows than allowed; and each row,
// stored as a coloured picture line, reads back as the same cells.
std::string RunPictureImport(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  const bool binary = data[0] & 1;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::vector<PictureCell>> rows;
  std::string error;
  const bool ok = binary ? ImportBinaryScreen(file, kMaxRows, rows, error)
                         : ImportAnsi(file, kMaxRows, rows, error);
  if (!ok) return error.empty() ? "a refusal without a message" : "";
  if (rows.size() > static_cast<size_t>(kMaxRows)) return "more rows than allowed";
  BookBuilder builder;
  for (const std::vector<PictureCell>& row : rows) {
    if (row.size() != rows.front().size() || row.size() < size_t{kScreenColumns} ||
        row.size() > kMaxWidth)
      return "rows of another width than the picture's";
    builder.Line(EncodePictureLine(row, true));
  }
  builder.splitLine = static_cast<int>(rows.size() / 2);
  const BookImage image = builder.Build();
  LineReader r;
  SetBook(r, image);
  r.lineCount = static_cast<uint16_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (ReadBack(r, static_cast<uint16_t>(i + 1)) != rows[i])
      return "row " + std::to_string(i + 1) + " does not read back as its cells";
  return "";
}

}  // namespace tome
