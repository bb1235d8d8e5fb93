// `tomebind --dump`: a book image, or the book of a book executable, written
// out as a book source that compiles back to the same image, byte for byte:
// every setting as its directive, the sections, the text lines in their
// markup, the pictures as picture blocks, and in comments what the image
// holds besides (the phrases, where each line is stored and its kind).
#pragma once

#include <string>

#include "book/book_image.h"

namespace tome {

// Reads a bare image (a file of exactly the image's size) or the image
// appended to a book executable. False with `error` set otherwise.
bool ReadBookFile(const std::string& path, BookImage& image, std::string& what, std::string& error);

// The source, as UTF-8; `heading` becomes its first comment line.
std::string DumpBook(const BookImage& image, const std::string& heading = "");

}  // namespace tome
