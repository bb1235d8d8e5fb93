// Reading captured rows of the terminal in the dialogs end-to-end tests.
#pragma once

#include <string>

namespace tome::e2e {

// The screen column (from 1) where `text` starts in a captured row, or 0.
// Rows are UTF-8: every character before it counts as one column.
inline int ColumnOf(const std::string& row, const std::string& text) {
  const size_t at = row.find(text);
  if (at == std::string::npos) return 0;
  int column = 1;
  for (size_t i = 0; i < at; ++i) {
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
  }
  return column;
}

// `count` copies of a character given as UTF-8.
inline std::string Repeat(const std::string& character, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += character;
  return text;
}

}  // namespace tome::e2e
