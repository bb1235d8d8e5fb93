// Finding the book of this program: the one appended to its executable file
// (image, then "TOMEBOOK", length and CRC-32, little-endian), or the built-in
// one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_image.h"

namespace tome {

constexpr char kTrailerMagic[] = "TOMEBOOK";
constexpr uint32_t kTrailerSize = 16;

enum class LoadResult { Appended, BuiltIn, Damaged };

// Reads the end of the executable at `path`: with a valid trailer the
// appended image goes into `image`; with none the built-in image does; with
// the magic but a wrong length or CRC nothing is loaded.
LoadResult LoadBook(const std::string& executablePath, BookImage& image);
// The same with the fallback image given (LoadBook above passes the one
// linked into the program). A fallback of the wrong size fills only what it
// holds.
LoadResult LoadBook(const std::string& executablePath, BookImage& image, const uint8_t* builtIn,
                    uint32_t builtInSize);

// The trailer for an image, as the book compiler appends it.
std::vector<uint8_t> MakeTrailer(const uint8_t* image, uint32_t length);

// The book image linked into the program (generated from data/ at build time).
extern "C" const uint8_t tome_builtin_book[];
extern "C" const uint32_t tome_builtin_book_size;

constexpr char kDamagedBookMessage[] = "tome: the book appended to this program is damaged";

}  // namespace tome
