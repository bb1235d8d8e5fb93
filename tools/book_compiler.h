// The book compiler: a book source to a finished book image.
#pragma once

#include <cstddef>
#include <string>

#include "book/book_image.h"
#include "tools/book_source.h"
#include "tools/diagnostics.h"

namespace tome {

struct CompileStats {
  int textLines = 0;          // text lines of the book (pictures excluded)
  int pictureLines = 0;       // picture lines, menu picture included
  size_t plainTextBytes = 0;  // text lines before phrase coding, a byte per line end included
  size_t storedTextBytes = 0;
  size_t storedBytes = 0;  // every stored line with its line end
};

// How well the text lines pack: storedTextBytes / plainTextBytes (1 for a
// book without text).
double TextRatio(const CompileStats& stats);

// Compiles the source file at `path` into `image`. On failure `diag` names
// the place and the limit or rule that was broken.
bool CompileBook(const std::string& path, BookImage& image, Diagnostics& diag,
                 CompileStats* stats = nullptr);

// The same for a source already read.
bool CompileSource(const BookSource& book, BookImage& image, Diagnostics& diag,
                   CompileStats* stats = nullptr);

}  // namespace tome
