// Reading a Markdown document (CommonMark with tables, strikethrough,
// autolinks, task lists and footnotes) into a BookSource: its lines laid
// out for the screen, its chapters as sections and contents-menu entries.
#pragma once

#include <string>
#include <string_view>

#include "tools/book_source.h"
#include "tools/diagnostics.h"
#include "tools/source_reader.h"
#include "tools/text_wrap.h"

namespace tome {

// The blanks in front of every line of a book made from a document; its
// text fills the columns between them and as many on the right.
constexpr int kDocumentMargin = 2;
constexpr int kDocumentWidth = ProseWidth(kDocumentMargin);

// Reads the document `text`; `path` names it in messages. Errors (bytes
// that are not UTF-8, control characters, characters without a CP437 form,
// limits passed) go to `diag` with their places, and warnings where the
// book had to give something up (a title cut, chapters the menu cannot
// hold). False when the document cannot become a book.
bool ParseMarkdown(const std::string& path, std::string_view text, BookSource& book,
                   Diagnostics& diag, const SourceOptions& options = {});

// A title from a file's name: in CP437 (a character it lacks as "?"), cut
// to the title's limit.
std::string TitleFromName(const std::string& name);

}  // namespace tome
