// `tomebind --dump`: a book image, or the book of a book executable, written
// out as a book source that compiles back to the same image, byte for byte:
// every setting as its directive, the sections, the text lines in their
// markup, the pictures as picture blocks, and in comments what the image
// holds besides (the phrases, where each line is stored and its kind).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "book/book_image.h"

namespace tome {

// Reads a bare image (a file of exactly the image's size) or the image
// appended to a book executable. False with `error` set otherwise, among
// others when its descriptor breaks the rules of the image.
bool ReadBookFile(const std::string& path, BookImage& image, std::string& what, std::string& error);

// What in the descriptor breaks the rules of the image, naming the field;
// empty when nothing does. The rules: 1 to 16,800 text lines, lastStoredLine
// from there to 16,800, splitLine from 1 to lastStoredLine, each block's
// lines back to back from its offset 0 and each ending inside the block,
// and section starts that ascend within the text lines.
std::string DescriptorProblem(const BookImage& image);

// The source, as UTF-8, handed to `write` piece by piece as it is made;
// `heading` becomes its first comment line.
void WriteDump(const BookImage& image, const std::string& heading,
               const std::function<void(std::string_view)>& write);
// The same whole.
std::string DumpBook(const BookImage& image, const std::string& heading = "");

}  // namespace tome
