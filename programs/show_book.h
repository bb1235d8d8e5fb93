// What both of tome's entries end with: a book shown in the terminal.
#pragma once

#include <string>
#include <vector>

#include "book/book_image.h"

namespace tome {

// Opens the printer, takes the terminal and runs the viewer on `image` with
// the colour-scheme arguments `args`, then ends the program with exit code
// 0. Returns only when the terminal cannot be used: 1, the exit code, with
// the message written to standard error.
int ShowBook(BookImage& image, const std::vector<std::string>& args);

}  // namespace tome
