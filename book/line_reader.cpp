#include "book/line_reader.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tome {

namespace {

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

// The first carriage return from `from`, or `end` when there is none.
const uint8_t* FindCR(const uint8_t* from, const uint8_t* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCR));
  for (; end - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    if (found != 0) return from + __builtin_ctz(found);
  }
#endif
  while (from < end && *from != kCR) ++from;
  return from;
}

// Appends what the bytes from `from` up to `end` stand for. The buffer has
// room for one tab or phrase beyond the cap, so that the walk copies whole
// entries (always eight bytes, counting only the entry's length) and cuts
// the text once at the end; it goes in stretches that cannot pass that room.
template <bool keepCodes>
int ExtractText(const ByteEntry* table, const uint8_t* from, const uint8_t* end, char* text) {
  ptrdiff_t length = 0;
  while (from < end && length < kTextMax) {
    const ptrdiff_t room = (kTextMax - length) / kTextSlack + 1;
    const uint8_t* stop = from + std::min(end - from, room);
    for (; from < stop; ++from) {
      const ByteEntry& e = table[*from];
      std::memcpy(text + length, e.text, sizeof e.text);
      length += e.textLength[keepCodes];
    }
  }
  return static_cast<int>(std::min<ptrdiff_t>(length, kTextMax));
}

// A text line runs to its carriage return or to the end of its block.
int ExtractText(const LineReader& r, uint32_t pos, bool keepCodes, char* text) {
  if (pos >= kBlockSize) return 0;
  const uint8_t* from = r.lineBlock + pos;
  const uint8_t* end = FindCR(from, r.lineBlock + kBlockSize);
  const ByteEntry* table = LineTable(r).data();
  return keepCodes ? ExtractText<true>(table, from, end, text)
                   : ExtractText<false>(table, from, end, text);
}

}  // namespace

void SetBook(LineReader& r, const BookImage& book) {
  r.book = &book;
  r.lineBlock = book.blockA();
  BuildByteTables(book, r.tables);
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
