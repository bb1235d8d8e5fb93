// A row of screen cells as a set of bits, one a cell (column 0 in bit 0):
// which cells differ between two rows, and where a row's tail of blanks
// begins, found many cells at a time for the flush's weighing.
#pragma once

#include <cstdint>

#include "platform/screen_memory.h"

namespace tome {

using CellBits = unsigned __int128;

// The characters that show as blanks: 00h, 20h and FFh.
inline bool IsBlankCharacter(uint8_t c) {
  return c == ' ' || c == 0 || c == 0xFF;
}

// Columns 0 .. column.
inline CellBits CellsUpTo(int column) {
  return column >= 127 ? ~CellBits{0} : (CellBits{1} << (column + 1)) - 1;
}

// Columns 0 .. column - 1: none for column 0.
inline CellBits CellsBefore(int column) {
  return column > 0 ? CellsUpTo(column - 1) : 0;
}

// The lowest and the highest column in a set that is not empty.
inline int LowestCell(CellBits bits) {
  const uint64_t low = static_cast<uint64_t>(bits);
  return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(bits >> 64));
}
inline int HighestCell(CellBits bits) {
  const uint64_t high = static_cast<uint64_t>(bits >> 64);
  return high ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<uint64_t>(bits));
}

// How many columns a set holds.
int CellCount(CellBits bits);

// The cells (two bytes each, kRowBytes a row) that differ between two rows:
// sixteen at a time with SSE2, else ChangedCellsByWords.
CellBits ChangedCells(const uint8_t* before, const uint8_t* after);
// The same, four cells to a 64-bit word, for any processor.
CellBits ChangedCellsByWords(const uint8_t* before, const uint8_t* after);

// Whether every cell of a row has the attribute of its first.
bool OneAttribute(const uint8_t* row);

// The flush's keys of a row of text in one visible attribute, whose key is
// `attributeKey`: blankKey | attributeKey for a blank (00h, 20h, FFh), else
// the character in bits 16 to 23 | attributeKey.
void TextKeys(const uint8_t* row, uint32_t attributeKey, uint32_t blankKey,
              uint32_t (&keys)[kScreenColumns]);

// The columns where two rows of keys (kScreenColumns each) differ.
CellBits KeysDiffer(const uint32_t* a, const uint32_t* b);
// The columns whose key is `key`.
CellBits KeysLike(const uint32_t* keys, uint32_t key);
// The columns c, below the last, whose key is also that of column c + 1.
CellBits KeysRepeat(const uint32_t* keys);
// The columns whose character is printable ASCII (20h..7Eh).
CellBits PrintableCells(const uint8_t* row);

// The characters of a row's cells in columns from .. to - 1, one byte each,
// into out[0 .. to - from - 1].
void CharactersOf(const uint8_t* row, int from, int to, char* out);

// The first column of the row's tail of blanks (00h, 20h, FFh) in the
// attribute of its last cell; kScreenColumns when the last cell is none.
int BlankTail(const uint8_t* row);

}  // namespace tome
