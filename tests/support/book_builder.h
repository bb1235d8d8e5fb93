// Builds small book images for tests straight from stored line bytes,
// without the book compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_image.h"

namespace tome {

struct BookBuilder {
  BookBuilder();  // descriptor filled with the filler byte, phrase table of the examples

  // Stored bytes of each text line, without the carriage return.
  std::vector<std::string> lines;
  std::vector<std::string> pictureLines;  // menu-picture lines, after the text lines
  int splitLine = 0;                      // last line of block A; 0 = all lines in block A

  BookImage image;  // descriptor fields can be set on it before Build()

  BookBuilder& Line(const std::string& bytes) {
    lines.push_back(bytes);
    return *this;
  }
  BookBuilder& Title(const std::string& t);
  BookBuilder& Sections(const std::vector<uint16_t>& firsts);
  BookBuilder& Menu(const std::vector<std::string>& entries);
  BookBuilder& Info(const std::vector<std::string>& infoLines);
  BookBuilder& Phrase(uint8_t code, const std::string& text);

  // Lays out the lines and the line table; returns the finished image.
  BookImage Build();
};

}  // namespace tome
