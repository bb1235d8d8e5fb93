// A screen layer over a fresh test double, and helpers to look at cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "tests/support/fake_platform.h"

namespace tome {

struct ScreenFixture {
  explicit ScreenFixture(Adapter adapter = Adapter::VgaColour, int rows = 25)
      : fake(adapter, rows), s(fake) {
    InitScreenLayer(s);
  }

  ScreenMemory& mem() { return fake.Screen(); }

  // Byte offset of a cell in screen memory.
  static int CellOffset(int column, int row) { return (row - 1) * kRowBytes + (column - 1) * 2; }

  // The raw characters of `count` cells from (column, row), one row only.
  std::string Chars(int column, int row, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) text += static_cast<char>(mem().Char(c, row));
    return text;
  }

  // Fills every cell with a character and attribute that depend on its place,
  // so that a moved or changed cell shows.
  void FillPattern() {
    for (size_t i = 0; i < mem().bytes.size(); i += 2) {
      mem().bytes[i] = static_cast<uint8_t>('A' + (i / 2) % 26);
      mem().bytes[i + 1] = static_cast<uint8_t>((i / 2) * 13 % 251);
    }
  }

  FakePlatform fake;
  ScreenLayer s;
};

class ScreenTest : public ::testing::Test, public ScreenFixture {};

}  // namespace tome
