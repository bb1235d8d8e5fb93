#include "screen/primitives.h"

#include <algorithm>

#include "screen/cells.h"

namespace tome {

namespace {

constexpr size_t kMaxRowText = 80;

// The part of `count` cells from `index` on that lies on the screen, as
// [first, last) offsets from `index`.
struct OnScreen {
  int first, last;
};
OnScreen CellsOnScreen(const ScreenMemory& memory, int index, int count) {
  return {std::max(0, -index), std::min(count, memory.CellCount() - index)};
}

std::string_view CutTo80(std::string_view text) {
  return text.substr(0, kMaxRowText);
}

// Where a centred text starts: at x1 when it fills the span or more, else with
// the odd spare column on the right.
int CentredStart(int x1, int x2, size_t length) {
  int width = x2 - x1 + 1;
  int len = static_cast<int>(length);
  return len >= width ? x1 : x1 + (width - len) / 2;
}

}  // namespace

void WriteAt(ScreenLayer& s, int column, int row, uint8_t attr, std::string_view text) {
  ScreenMemory& memory = s.memory();
  const int index = CellIndex(column, row);
  const OnScreen part = CellsOnScreen(memory, index, static_cast<int>(text.size()));
  if (part.first >= part.last) return;
  uint8_t* cell = memory.bytes.data() + 2 * (index + part.first);
  for (int i = part.first; i < part.last; ++i, cell += 2) {
    cell[0] = static_cast<uint8_t>(text[i]);
    cell[1] = attr;
  }
}

void WriteRunAt(ScreenLayer& s, int column, int row, uint8_t attr, uint8_t character, int count) {
  ScreenMemory& memory = s.memory();
  const int index = CellIndex(column, row);
  const OnScreen part = CellsOnScreen(memory, index, count);
  if (part.first >= part.last) return;
  uint8_t* cell = memory.bytes.data() + 2 * (index + part.first);
  for (int i = part.first; i < part.last; ++i, cell += 2) {
    cell[0] = character;
    cell[1] = attr;
  }
}

void WriteCharsAt(ScreenLayer& s, int column, int row, std::string_view text) {
  int index = CellIndex(column, row);
  for (char c : text) {
    if (uint8_t* cell = CellAt(s.memory(), index++)) cell[0] = static_cast<uint8_t>(c);
  }
}

void SetAttrRun(ScreenLayer& s, int column, int row, uint8_t attr, int count) {
  int index = CellIndex(column, row);
  for (int i = 0; i < count; ++i) {
    if (uint8_t* cell = CellAt(s.memory(), index + i)) cell[1] = attr;
  }
}

uint8_t MakeAttr(int foreground, int background) {
  return static_cast<uint8_t>((foreground | (background * 16)) & 0xFF);
}

void WriteColoured(ScreenLayer& s, int column, int row, int fg, int bg, std::string_view text) {
  WriteAt(s, column, row, MakeAttr(fg, bg), CutTo80(text));
}

void WriteCentred(ScreenLayer& s, int x1, int x2, int row, int fg, int bg, std::string_view text) {
  text = CutTo80(text);
  WriteColoured(s, CentredStart(x1, x2, text.size()), row, fg, bg, text);
}

void WriteCentredRow(ScreenLayer& s, int x1, int x2, int row, uint8_t attr, std::string_view text) {
  WriteAt(s, CentredStart(x1, x2, text.size()), row, attr, text);
}

// The count is a byte: 0 gives nothing, 1..80 that many, 81..255 just one.
std::string FillString(int count, uint8_t character) {
  count &= 0xFF;
  if (count > 80) count = 1;
  return std::string(count, static_cast<char>(character));
}

// A negative count gives the empty string; strings hold at most 255 characters.
std::string CharString(uint8_t character, int count) {
  return std::string(std::clamp(count, 0, 255), static_cast<char>(character));
}

}  // namespace tome
