// The book compiler: a book source to a finished book image.
#pragma once

#include <cstddef>
#include <string>

#include "book/book_image.h"
#include "tools/book_source.h"
#include "tools/diagnostics.h"
#include "tools/source_reader.h"

namespace tome {

// What one text block holds.
struct BlockStats {
  int firstLine = 0, lastLine = 0;  // 1-based; lastLine < firstLine when empty
  size_t usedBytes = 0;             // of 64,512, line ends included
  size_t plainTextBytes = 0, storedTextBytes = 0;  // of its text lines
};

struct CompileStats {
  int textLines = 0;          // text lines of the book (pictures excluded)
  int pictureLines = 0;       // picture lines, menu picture included
  size_t plainTextBytes = 0;  // text lines before phrase coding, a byte per line end included
  size_t storedTextBytes = 0;
  size_t storedBytes = 0;  // every stored line with its line end
  bool phraseCoding = false;
  bool codingDropped = false;  // the coded lines did not fit, the uncoded ones did
  int replaced = 0;            // characters --translit replaced
  BlockStats blocks[2];
};

// How well text lines pack: stored / plain bytes (1 when there are none).
double TextRatio(size_t storedTextBytes, size_t plainTextBytes);
double TextRatio(const CompileStats& stats);

// Compiles the source file at `path` into `image`. On failure `diag` names
// the places and the limits or rules that were broken.
bool CompileBook(const std::string& path, BookImage& image, Diagnostics& diag,
                 CompileStats* stats = nullptr, const SourceOptions& options = {});

// The same for a source already read; `diag` may already hold the errors of
// reading it, and then the text lines are checked but nothing is built.
bool CompileSource(const BookSource& book, BookImage& image, Diagnostics& diag,
                   CompileStats* stats = nullptr);

}  // namespace tome
