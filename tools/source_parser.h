// Reading a book source, with the files it includes, into a BookSource:
// settings, lines in book order, sections and the menu picture.
#pragma once

#include <string>

#include "tools/book_source.h"
#include "tools/diagnostics.h"

namespace tome {

bool ParseBookSource(const std::string& path, BookSource& book, Diagnostics& diag);

}  // namespace tome
