// `@wrap` prose in a book source: paragraphs whose lines are joined and
// broken again at the width of the screen less the margin.
#pragma once

#include <string_view>

#include "tools/book_source.h"
#include "tools/diagnostics.h"

namespace tome {

// The blanks at a line's start and a list mark after them ("- ", "* ",
// "+ ", "12. ", "3) ") with its blank: the lead a wrapped paragraph's
// further lines are indented by. 0 when the line has neither.
size_t ProseLead(std::u32string_view text);

// Replaces each paragraph of joined lines (a line with `pieces`) by its
// lines wrapped to the width, and moves the sections' first lines to
// match. Errors in a paragraph's text are reported at their source places;
// false when there was one.
bool WrapProse(BookSource& book, Diagnostics& diag);

}  // namespace tome
