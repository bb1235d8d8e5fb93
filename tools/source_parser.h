// Reading a book source, with the files it includes, into a BookSource:
// settings, lines in book order, sections and the menu picture.
#pragma once

#include <string>

#include "tools/book_source.h"
#include "tools/diagnostics.h"
#include "tools/source_reader.h"

namespace tome {

// Every error found is reported to `diag` and reading goes on; false only
// when the reading stopped early (the file cannot be read, a limit was
// passed). The source is sound when `diag` holds no error afterwards.
bool ParseBookSource(const std::string& path, BookSource& book, Diagnostics& diag,
                     const SourceOptions& options = {});

}  // namespace tome
