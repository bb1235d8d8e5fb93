// Laying out a parsed Markdown document as the lines of a book: paragraphs
// wrapped to the width, headings, lists, quotes and tables drawn in the PC
// character set, emphasis as the book's style codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/diagnostics.h"

struct cmark_node;

namespace tome {

struct LaidLine {
  std::string bytes;   // CP437 with style codes, as stored before phrase coding
  int sourceLine = 0;  // of the document, for messages
};

// A heading of the document's top level, as it stands in the text.
struct LaidHeading {
  int level = 0;
  std::string text;  // CP437, without style codes
  size_t line = 0;   // index of its first line in LaidDocument::lines
  size_t end = 0;    // and of the line after it (and its rule)
  int sourceLine = 0;
};

struct LaidDocument {
  std::vector<LaidLine> lines;
  std::vector<LaidHeading> headings;
  int chapterLevel = 0;   // the highest heading level that occurs twice; 0 when none does
  int titleHeading = -1;  // index in headings of the first level-1 heading, or -1
};

struct MarkdownLayoutOptions {
  int width = 76;  // the columns a line may fill: the screen's less a margin on either side
  bool translit = false;
  std::string file;         // names the document in messages
  std::string_view source;  // its bytes, for the columns of messages
  size_t linesMax = 0;      // more lines than this stop the layout (0: no limit)
};

// Lays out `document`. Characters that cannot be stored are reported, one
// error a source line naming them all; `replaced` counts those --translit
// replaced. False, with the place reported, when the lines pass linesMax.
bool LayOutMarkdown(cmark_node* document, const MarkdownLayoutOptions& options, LaidDocument& out,
                    Diagnostics& diag, int& replaced);

}  // namespace tome
