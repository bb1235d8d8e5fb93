// The nearest CP437 or ASCII form of characters that code page 437 lacks:
// typographic quotes and dashes, the ellipsis, angle brackets, letters with
// accents the PC never had. Used for --translit and to suggest a
// replacement in messages.
#pragma once

#include <string>

namespace tome {

// The replacement for a character without a CP437 form ("“" gives "\"",
// "…" gives "...", "ő" gives "o"); empty when there is none. A replacement
// never holds an emphasis mark, a backslash or an "@", so that it reads
// the same in every kind of line.
std::u32string NearestForm(char32_t c);

// A form a text line can hold for a character whose CP437 code is one that
// text lines use for themselves (the emphasis codes, the tab, the form
// feed, the line end): ► gives →, ♪ gives ♫, ♥ gives "<3"; empty for any
// other character.
std::u32string TextLineForm(char32_t c);

// Replaces the characters CP437 lacks by their nearest forms where they have
// one; returns how many it replaced.
int Transliterate(std::u32string& text);

}  // namespace tome
