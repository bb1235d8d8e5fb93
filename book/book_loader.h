// Finding the book of this program: the one appended to its executable file
// (image, then "TOMEBOOK", length and CRC-32, little-endian), mapped from
// the file, or the one linked into it; both read in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/book_image.h"

namespace tome {

constexpr char kTrailerMagic[] = "TOMEBOOK";
constexpr uint32_t kTrailerSize = 16;

// Unreadable: the program's own file cannot be read, and a book may be
// appended to it.
enum class LoadResult { Appended, BuiltIn, Damaged, Unreadable };

// Reads the book appended to the file at `path`: Appended puts it into
// `image` (an image of its own); BuiltIn means the file has no trailer;
// Damaged, the magic with a wrong length or CRC; Unreadable, the file cannot
// be read. Only Appended changes `image`.
LoadResult ReadAppendedBook(const std::string& path, BookImage& image);
// The same, but Appended makes `image` read the book in place from a
// read-only mapping of the file (a copy of the descriptor's head aside).
// For the running program's own file, which cannot be written while it
// runs; a file that cannot be mapped is read as ReadAppendedBook reads it.
LoadResult MapAppendedBook(const std::string& path, BookImage& image);

// The book of the program at `executablePath` whose linked image is
// `linked`: the appended one when there is one (mapped, as MapAppendedBook
// does), else `linked` read in place (an image that already reads `linked`
// in place is left as it is, so that its descriptor is copied only once).
// When the file cannot be read, `linked` still serves if a book was bound in
// its place (`linkedIsBound`); the built-in handbook does not, since the
// book the program carries may be appended.
LoadResult LoadBook(const std::string& executablePath, BookImage& image, const uint8_t* linked,
                    bool linkedIsBound);
// The same for this program, with the image linked into it.
LoadResult LoadBook(const std::string& executablePath, BookImage& image);

// A 32-bit little-endian number, as the trailer and the linked image's
// header store their fields.
uint32_t ReadLE32(const uint8_t* p);

// The trailer for an image, as the book compiler appends it.
std::vector<uint8_t> MakeTrailer(const uint8_t* image, uint32_t length);

// The book image linked into the program (generated from data/ at build
// time), its size, and 1 when tomebind has written another book in its place.
extern "C" const uint8_t tome_builtin_book[];
extern "C" const uint32_t tome_builtin_book_size;
extern "C" const uint32_t tome_builtin_book_bound;

constexpr char kDamagedBookMessage[] = "tome: the book appended to this program is damaged";
constexpr char kUnreadableProgramMessage[] =
    "tome: cannot read this program's file to find its book";

}  // namespace tome
