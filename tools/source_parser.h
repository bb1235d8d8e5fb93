// Reading a book source, with the files it includes, into a BookSource:
// settings, lines in book order, sections and the menu picture.
#pragma once

#include <string>
#include <string_view>

#include "tools/book_source.h"
#include "tools/diagnostics.h"
#include "tools/source_reader.h"

namespace tome {

// Every error found is reported to `diag` and reading goes on; false only
// when the reading stopped early (the file cannot be read, a limit was
// passed). The source is sound when `diag` holds no error afterwards.
bool ParseBookSource(const std::string& path, BookSource& book, Diagnostics& diag,
                     const SourceOptions& options = {});

// The same for a source whose bytes are already read; `path` names it in
// messages and is where the files it includes are looked up from.
bool ParseBookSourceText(const std::string& path, std::string_view text, BookSource& book,
                         Diagnostics& diag, const SourceOptions& options = {});

// A file of plain text as a book: every line a line of text as it stands,
// as `@include FILE verbatim` takes it.
bool ParsePlainText(const std::string& path, std::string_view text, BookSource& book,
                    Diagnostics& diag, const SourceOptions& options = {});

// How many characters of a menu entry the contents menu shows when it has
// `entries` entries.
int MenuNameShown(int entries);

// Warns of each menu name longer than the menu shows.
void WarnOfLongMenuNames(const BookSource& book, Diagnostics& diag);

}  // namespace tome
