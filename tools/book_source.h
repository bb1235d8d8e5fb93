// A book as its source describes it, before its lines are encoded: the
// descriptor settings, the lines (text still as written, pictures as cells),
// the sections and the menu picture.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/diagnostics.h"

namespace tome {

// In a picture row "␀" stands for code 00h, which has no glyph of its own;
// --translit keeps it.
constexpr char32_t kNulGlyph = U'\u2400';

struct PictureCell {
  uint8_t attr = 0x07;
  uint8_t ch = ' ';
  bool operator==(const PictureCell&) const = default;
};

enum class LineForm {
  Text,      // a text line with markup, as written
  Verbatim,  // a text line taken as it stands
  Plain,     // a line of plain text taken as it stands, never a link or screen-only line
  Encoded,   // a line already in its CP437 bytes, style codes included (a front end's)
  ColouredPicture,
  PlainPicture,
};

struct BookLine {
  SourcePlace place;
  LineForm form = LineForm::Text;
  std::u32string source;           // Text, Verbatim and Plain
  std::string bytes;               // Encoded
  std::vector<PictureCell> cells;  // pictures
  // A paragraph of @wrap prose, its source lines joined: where each of them
  // starts in `source`, with its place. Empty for any other line.
  std::vector<std::pair<size_t, SourcePlace>> pieces;
};

struct SectionStart {
  SourcePlace place;  // the @section line
  std::string name;   // CP437; empty for a section without menu entry
  bool named = false;
  int firstLine = 0;  // 1-based line of the book
};

// Descriptor values; the defaults are those of a book that sets nothing.
struct BookSettings {
  std::string title;  // CP437 strings
  std::vector<std::string> headings;
  std::vector<std::string> infoLines;
  uint8_t leftMargin = 0;
  int schemeNumber = -1;  // -1: 1 with @colours, else 0
  bool hasColours = false;
  uint8_t barColour = 0x70, textColour = 0x07, emph1Colour = 0x0E, emph2Colour = 0x0A,
          emph3Colour = 0x0F;
  uint8_t menuColour = 0x1F, menuHighlight = 0x30;
  uint8_t decorationLevel = 1;
  uint8_t outputRights = 2;
  uint16_t markedMaxLines = 100;
  uint8_t hiddenChar = 2;
  SourcePlace hiddenCharPlace;
  bool phraseCoding = true;
};

struct BookSource {
  BookSettings settings;
  std::vector<BookLine> lines;  // the book's lines 1..N
  std::vector<SectionStart> sections;
  bool pictureMenu = false;
  std::vector<BookLine> menuPicture;  // coloured picture lines, 80 cells each
  int replaced = 0;                   // characters --translit replaced
  std::vector<std::string> inputs;    // every file read: sources, includes, pictures
};

}  // namespace tome
