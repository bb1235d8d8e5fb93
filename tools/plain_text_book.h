// A file of plain text as a book: every line of the file a line of the
// book as it stands (no markup, no directives; a line that would read as a
// link or a screen-only line gets a blank in front), tabs expanded to the
// tab stops every eight columns, the file's name as the title.
#pragma once

#include <string>

#include "tools/book_source.h"
#include "tools/diagnostics.h"

namespace tome {

// Reads the text file at `path` into `book`. Every error found is reported
// to `diag`; false when reading stopped early (the file cannot be read, or
// it has more lines than a book holds).
bool ParsePlainText(const std::string& path, BookSource& book, Diagnostics& diag);

}  // namespace tome
