// A viewer over the test double: a book from BookBuilder, the screen layer
// started as at program entry, and helpers to read the screen back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "tests/support/book_builder.h"
#include "tests/support/fake_platform.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace tome {

class ViewerFixture : public ::testing::Test {
 protected:
  explicit ViewerFixture(Adapter adapter = Adapter::VgaColour, int rows = 25)
      : platform(adapter, rows), screen(platform) {}

  // Builds the book and runs StartUp with the given arguments.
  void Start(BookBuilder& builder, const std::vector<std::string>& args = {}) {
    Prepare(builder);
    StartUp(*v, args);
  }
  // Builds the book and makes the state without starting up.
  void Prepare(BookBuilder& builder) {
    image = std::make_unique<BookImage>(builder.Build());
    InitScreenLayer(screen);
    v = std::make_unique<ViewerState>(screen, *image);
  }

  // A book of `count` lines "Line 1", "Line 2", ...
  static BookBuilder NumberedBook(int count) {
    BookBuilder b;
    b.image.SetByte(offset::kPhraseCoding, 0);
    for (int i = 1; i <= count; ++i) b.Line("Line " + std::to_string(i));
    return b;
  }

  // The 80 characters of a row as stored (code page 437 bytes).
  std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column)
      text += static_cast<char>(platform.Screen().Char(column, row));
    return text;
  }
  uint8_t AttrAt(int column, int row) { return platform.Screen().Attr(column, row); }
  // `length` characters of a row from a column.
  std::string Cells(int column, int row, int length) { return Row(row).substr(column - 1, length); }
  // Every cell of the screen, characters and attributes.
  std::vector<uint8_t> Snapshot() {
    const ScreenMemory& m = platform.Screen();
    return std::vector<uint8_t>(m.bytes.begin(), m.bytes.begin() + m.rows * kRowBytes);
  }
  // Text padded with blanks to 80 columns.
  static std::string Padded(std::string text) {
    text.resize(kScreenColumns, ' ');
    return text;
  }

  FakePlatform platform;
  ScreenLayer screen;
  std::unique_ptr<BookImage> image;
  std::unique_ptr<ViewerState> v;
};

}  // namespace tome
