/*
 * Tests the line reader against itself: the same line is read in different modes, orders and line
 * kinds, and the results must agree, so no expected text is needed. RunLineReaders builds its
 * image from the input while CheckBookLines takes a finished one, and both hand line numbers to
 * CheckText and CheckCells. They share one LineReader, whose flags describe the line last read.
 * The first non-empty string returned ends the run.
 */
#include "fuzz/fuzz_image.h"
#include "fuzz/harnesses.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "book/book_image.h"
#include "book/line_reader.h"

namespace tome {

namespace {

std::string WithoutStyleCodes(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!IsStyleCode(static_cast<uint8_t>(c))) out += c;
  return out;
}

std::string CheckText(LineReader& r, uint16_t line) {
  const std::string plain = ExtractLine(r, line, false);
  const bool picture = r.isPicture, esc = r.escPicture, nul = r.nulPicture;
  const bool literal = r.literalLine;
  // A picture line has exactly one of escPicture and nulPicture set, and a text line has neither.
  if (picture != (esc || nul) || (esc && nul)) return "inconsistent picture flags";
  const std::string coded = ExtractLine(r, line, true);
  if (r.isPicture != picture || r.escPicture != esc || r.literalLine != literal)
    return "line kind depends on the mode";
  if (plain.size() > 255 || coded.size() > 255) return "text longer than 255";
  if (line > r.lineCount && (!plain.empty() || !coded.empty() || picture))
    return "line past lineCount gives text";
  if (picture && plain != coded) return "picture text depends on the mode";
  const std::string stripped = WithoutStyleCodes(coded);
  // Only a prefix is required because style codes use up room within the 255 characters: coded
  // text of 255 with 5 codes strips to 250, while plain may run on.
  if (plain.compare(0, stripped.size(), stripped) != 0)
    return "mode 1 without style codes is no prefix of mode 0";

  const int link = LinkPrefixLength(coded);
  const bool isLink = coded.size() >= 2 && coded[0] == '[' && coded[1] == 'X';
  if (!isLink && link != 0) return "link prefix without [X";
  if (isLink) {
    // For 10 characters the length may be 4 to 11, where 11 lies past the end and so has no "]" to
    // check; a bare "[X" must give 4.
    if (link < 4 || link > static_cast<int>(std::max<size_t>(4, coded.size() + 1)))
      return "link prefix length out of range";
    if (link <= static_cast<int>(coded.size()) && coded[link - 1] != ']')
      return "link prefix does not end at ]";
  }

  std::string trimmed = coded;
  TrimRight(trimmed);
  if (coded.compare(0, trimmed.size(), trimmed) != 0 ||
      (!trimmed.empty() && trimmed.back() == ' ') ||
      coded.find_first_not_of(' ', trimmed.size()) != std::string::npos)
    return "TrimRight removed more than trailing blanks";
  return "";
}

// Walks the line as picture cells, read both with and without attributes.
std::string CheckCells(LineReader& r, uint16_t line) {
  for (bool coloured : {true, false}) {
    uint32_t pos = OpenLine(r, line);
    SetLineKind(r, coloured ? kColouredPicture : kPlainPicture);
    for (uint32_t steps = 0; r.At(pos) != kCR; ++steps) {
      if (steps > kBlockSize) return "cell walk does not end";
      const uint32_t before = pos;
      ReadPictureCell(r, pos);
      // A cell of zero bytes would leave pos where it is, and the walk would never reach the
      // carriage return.
      if (r.cellBytes == 0 || r.cellBytes > 9) return "cellBytes out of range";
      if (pos != before + r.cellBytes) return "cellBytes differs from the bytes read";
      if (pos > kBlockSize) return "cell walk left the block";
    }
    ReadPictureCell(r, pos);
    if (r.cellBytes != 0) return "a cell read at the carriage return";
  }
  return "";
}

}  // namespace

std::string CheckBookLines(const BookImage& image) {
  LineReader r;
  SetBook(r, image);
  r.lineCount = image.LineCount();
  // The counter is an int because a uint16_t would wrap to 0 after 65535 and never pass a
  // lineCount of that size.
  for (int line = 1; line <= r.lineCount; ++line) {
    std::string error = CheckText(r, static_cast<uint16_t>(line));
    if (error.empty() && r.isPicture) error = CheckCells(r, static_cast<uint16_t>(line));
    if (!error.empty()) return error + " (line " + std::to_string(line) + ")";
  }
  return "";
}

std::string RunLineReaders(const uint8_t* data, size_t size) {
  if (size < kFuzzImageHeaderSize) return "";
  auto image = std::make_unique<BookImage>();
  FuzzInput in{data, size};
  LineReader r;
  int listed = 0;
  BuildFuzzImage(in, *image, r.textAttr, listed);
  SetBook(r, *image);
  r.lineCount = image->LineCount();

  std::vector<uint16_t> lines;
  for (int n = 1; n <= listed; ++n) lines.push_back(static_cast<uint16_t>(n));
  const uint16_t split = image->SplitLine(), count = image->LineCount();
  for (uint16_t n : {uint16_t{0}, split, uint16_t(split + 1), count, uint16_t(count + 1),
                     uint16_t{kLinesMax}, uint16_t{kLinesMax + 1}, uint16_t{0xFFFF}})
    lines.push_back(n);

  for (uint16_t line : lines) {
    // With 0xFFFF no line number is past the end, so the reader also goes to lines the book does
    // not count.
    for (uint16_t readable : {count, uint16_t{0xFFFF}}) {
      r.lineCount = readable;
      if (std::string error = CheckText(r, line); !error.empty())
        return error + " (line " + std::to_string(line) + ")";
    }
    if (std::string error = CheckCells(r, line); !error.empty())
      return error + " (line " + std::to_string(line) + ")";
  }
  // A line reads the same whatever was read before it.
  r.lineCount = count;
  std::vector<std::string> first;
  for (uint16_t line : lines) first.push_back(ExtractLine(r, line, true));
  for (size_t i = lines.size(); i-- > 0;)
    if (ExtractLine(r, lines[i], true) != first[i])
      return "line " + std::to_string(lines[i]) + " reads differently after other lines";
  ClearLineKind(r);
  if (r.isPicture || r.escPicture || r.nulPicture) return "ClearLineKind left a flag set";
  return "";
}

}  // namespace tome
