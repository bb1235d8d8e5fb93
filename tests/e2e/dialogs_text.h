// Reading captured rows of the terminal in the dialogs end-to-end tests.
#pragma once

#include <cstdio>
#include <fstream>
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

// A row of the help page: the frame's sides around 78 columns.
inline std::string PageRow(const std::string& text) {
  std::string inside = text;
  inside.resize(78, ' ');
  return "\u2502" + inside + "\u2502";
}

// The first line of the key page the viewer carries: that of data/HELP.DOC.
inline std::string BuiltInKeyPageFirstLine() {
  std::ifstream in(std::string(SOURCE_DIR) + "/data/HELP.DOC");
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Line n of the fixture book nav: "Line 001" ...
inline std::string LineText(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "Line %03d", n);
  return text;
}

// The first line of a section of the menu fixture books: "Section 07, line 1".
inline std::string FirstLine(int section) {
  char text[32];
  std::snprintf(text, sizeof text, "Section %02d, line 1", section);
  return text;
}

}  // namespace tome::e2e
