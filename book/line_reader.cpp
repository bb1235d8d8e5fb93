#include "book/line_reader.h"

#include <algorithm>
#include <cstring>

namespace tome {

namespace {

// A set of byte values, one bit each.
struct ByteSet {
  uint64_t words[4] = {0, 0, 0, 0};

  constexpr void Add(unsigned c) { words[c >> 6] |= uint64_t{1} << (c & 63); }
  constexpr bool Has(uint8_t c) const { return (words[c >> 6] >> (c & 63)) & 1; }
};

constexpr ByteSet MakePhraseCodes() {
  ByteSet set;
  for (unsigned c = 127; c <= 254; ++c) set.Add(c);
  return set;
}

constexpr ByteSet MakeStyleCodes() {
  ByteSet set;
  for (unsigned c : {kEmph3On, kEmph3Off, kEmph1Off, kEmph1On, kEmph2On, kEmph2Off}) set.Add(c);
  return set;
}

constexpr ByteSet kPhraseCodes = MakePhraseCodes();
constexpr ByteSet kStyleCodes = MakeStyleCodes();

constexpr int kTextMax = 255;
constexpr int kTextSlack = sizeof(ByteEntry::text);  // the most one entry appends

// One picture-cell value at pos: a plain byte, or an escape triple (two 0
// bytes and a digit). A triple cut short by the carriage return stops on it.
uint8_t ReadCellValue(const LineReader& r, uint32_t& pos, uint8_t& bytes) {
  const uint8_t first = r.At(pos);
  if (first != 0 || r.At(pos + 1) != 0) {
    ++pos;
    ++bytes;
    return first;
  }
  const uint8_t third = r.At(pos + 2);
  if (third == kCR) {
    pos += 2;
    bytes += 2;
    return 0;
  }
  pos += 3;
  bytes += 3;
  switch (third) {
    case '1':
      return 9;
    case '2':
      return 10;
    case '3':
      return 13;
    case '4':
      return 26;
    case '5':
      return 27;
    default:
      return 0;
  }
}

// Appends n copies of c to the text, as far as the cap allows.
void AppendRun(char* text, int& length, char c, int n) {
  while (n-- > 0 && length < kTextMax) text[length++] = c;
}

int ExtractPicture(LineReader& r, uint32_t pos, char* text) {
  int length = 0;
  while (r.At(pos) != kCR) {
    ReadPictureCell(r, pos);
    AppendRun(text, length, static_cast<char>(BlankControl(r.cellChar)), r.cellCount);
  }
  return length;
}

// The text buffer has room for one tab or phrase beyond the cap, so that
// the walk appends whole elements (always eight bytes, counting only the
// entry's length) and cuts the text once at the end.
int ExtractText(const LineReader& r, uint32_t pos, bool keepCodes, char* text) {
  const ByteEntry* table = LineTable(r).data();
  const uint8_t* block = r.lineBlock;
  int length = 0;
  for (; pos < kBlockSize && length < kTextMax; ++pos) {
    const ByteEntry& e = table[block[pos]];
    if (e.kind == ByteKind::End) break;
    std::memcpy(text + length, e.text, sizeof e.text);
    length += e.textLength[keepCodes];
  }
  return std::min(length, kTextMax);
}

}  // namespace

bool IsPhraseCode(uint8_t c) {
  return kPhraseCodes.Has(c);
}
bool IsStyleCode(uint8_t c) {
  return kStyleCodes.Has(c);
}

void SetBook(LineReader& r, const BookImage& book) {
  r.book = &book;
  r.lineBlock = book.blockA();
  BuildByteTables(book, r.tables);
}

const ByteTable& LineTable(const LineReader& r) {
  return r.book->PhraseCoding() && !r.literalLine ? r.tables.phrased : r.tables.literal;
}

void SelectBlock(LineReader& r, uint16_t line) {
  r.lineBlock = line <= r.book->SplitLine() ? r.book->blockA() : r.book->blockB();
}

uint32_t LineStart(LineReader& r, uint16_t line) {
  SelectBlock(r, line);
  // There is no line 0 and no table entry past the last line; such a line
  // starts at the block's end, where it reads as an empty line.
  if (line == 0 || line > kLinesMax) return kBlockSize;
  return r.book->LineOffset(line);
}

uint32_t OpenLine(LineReader& r, uint16_t line) {
  uint32_t pos = LineStart(r, line);
  r.literalLine = r.book->PhraseCoding() && r.At(pos) == kLiteralMarker;
  if (r.literalLine) ++pos;
  SetLineKind(r, r.At(pos));
  if (r.isPicture) {
    ++pos;
    // A cell cut short by the carriage return keeps the values of the cell
    // before it; the first cell of a line has none, so it must not take
    // those of a line read earlier (the line would read differently
    // depending on what was read ahead of it).
    r.cellAttr = r.textAttr;
    r.cellChar = ' ';
    r.cellCount = 0;
  }
  return pos;
}

void SetLineKind(LineReader& r, uint8_t firstByte) {
  r.escPicture = firstByte == kColouredPicture;
  r.nulPicture = firstByte == kPlainPicture;
  r.isPicture = r.escPicture || r.nulPicture;
}

void ClearLineKind(LineReader& r) {
  r.escPicture = r.nulPicture = r.isPicture = false;
}

uint8_t BlankControl(uint8_t c) {
  return c < 32 ? ' ' : c;
}

void ReadPictureCell(LineReader& r, uint32_t& pos) {
  r.cellBytes = 0;
  if (r.At(pos) == kCR) return;
  if (r.escPicture) {
    r.cellAttr = ReadCellValue(r, pos, r.cellBytes);
  } else {
    r.cellAttr = r.textAttr;
  }
  if (r.At(pos) == kCR) return;
  r.cellChar = ReadCellValue(r, pos, r.cellBytes);
  if (r.At(pos) == kCR) return;
  r.cellCount = ReadCellValue(r, pos, r.cellBytes);
}

void ExtractLine(LineReader& r, uint16_t line, bool keepCodes, std::string& text) {
  if (line > r.lineCount) {
    ClearLineKind(r);
    r.literalLine = false;
    text.clear();
    return;
  }
  const uint32_t pos = OpenLine(r, line);
  char buffer[kTextMax + kTextSlack];
  const int length =
      r.isPicture ? ExtractPicture(r, pos, buffer) : ExtractText(r, pos, keepCodes, buffer);
  text.assign(buffer, length);
}

std::string ExtractLine(LineReader& r, uint16_t line, bool keepCodes) {
  std::string text;
  ExtractLine(r, line, keepCodes, text);
  return text;
}

void TrimRight(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

int LinkPrefixLength(std::string_view text) {
  if (text.size() < 2 || text[0] != '[' || text[1] != 'X') return 0;
  // Positions count from 1; the closing "]" is looked for from position 4.
  size_t position = 4;
  while (position <= text.size() && text[position - 1] != ']') ++position;
  return static_cast<int>(position);
}

}  // namespace tome
