// `tomebind --dump`: a book image, or the book of a book executable, shown
// as readable text: every descriptor field, the phrases and every line with
// its place, its kind and its plain text.
#pragma once

#include <string>

#include "book/book_image.h"

namespace tome {

// Reads a bare image (a file of exactly the image's size) or the image
// appended to a book executable. False with `error` set otherwise.
bool ReadBookFile(const std::string& path, BookImage& image, std::string& what, std::string& error);

// The readable form, as UTF-8. Text lines are shown as a source would write
// them: emphasis as *, _ and ~, those characters and the backslash escaped,
// the hidden character as \h and a form feed as \f.
std::string DumpBook(const BookImage& image);

}  // namespace tome
