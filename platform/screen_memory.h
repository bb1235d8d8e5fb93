// Screen memory: the PC text screen as a buffer of 2-byte cells.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace tome {

constexpr int kScreenColumns = 80;
constexpr int kMinScreenRows = 24;
constexpr int kMaxScreenRows = 50;
constexpr int kRowBytes = kScreenColumns * 2;

// 80 columns by up to 50 rows; cell (column c, row r), both from 1, lies at
// byte (r - 1) * 160 + (c - 1) * 2: the character (code page 437), then its
// attribute. Only the first `rows` rows are on the screen.
struct ScreenMemory {
  std::array<uint8_t, kMaxScreenRows * kRowBytes> bytes{};
  int rows = 25;  // rows of the current text mode: 24 to 50 (the terminal's)

  // The cursor as the video BIOS holds it (column and row from 1).
  int cursorColumn = 1;
  int cursorRow = 1;
  uint8_t cursorStart = 6;  // cursor shape: start and end scan line;
  uint8_t cursorEnd = 7;    // (0, 0) or a start with bit 5 set hides it
  bool cursorHidden = false;

  // Attribute bit 7: false, bright background (blinking off); true, blink.
  bool blink = true;

  uint8_t& Char(int column, int row) { return bytes[(row - 1) * kRowBytes + (column - 1) * 2]; }
  uint8_t& Attr(int column, int row) { return bytes[(row - 1) * kRowBytes + (column - 1) * 2 + 1]; }
  uint8_t Char(int column, int row) const {
    return bytes[(row - 1) * kRowBytes + (column - 1) * 2];
  }
  uint8_t Attr(int column, int row) const {
    return bytes[(row - 1) * kRowBytes + (column - 1) * 2 + 1];
  }
  int CellCount() const { return rows * kScreenColumns; }

  // Becomes `other` as far as anything reads it: its rows on the screen
  // (not the rest of the buffer) and everything else.
  void CopyShown(const ScreenMemory& other) {
    std::copy(other.bytes.begin(), other.bytes.begin() + other.rows * kRowBytes, bytes.begin());
    rows = other.rows;
    cursorColumn = other.cursorColumn;
    cursorRow = other.cursorRow;
    cursorStart = other.cursorStart;
    cursorEnd = other.cursorEnd;
    cursorHidden = other.cursorHidden;
    blink = other.blink;
  }
};

}  // namespace tome
