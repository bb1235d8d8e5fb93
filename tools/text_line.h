// Turning a source text line into the CP437 bytes of a stored text line:
// characters mapped to CP437, emphasis marks to style codes, escapes
// resolved, the screen-only marker and link prefix checked.
#pragma once

#include <string>
#include <string_view>

#include "tools/book_source.h"
#include "tools/diagnostics.h"

namespace tome {

constexpr int kStoredLineMax = 255;  // plain characters of a line, a tab counting 8

// What counts toward a line's 255 characters, as messages say it.
constexpr char kWhatCounts[] =
    "each character counts 1, a tab 8, and each emphasis mark, each \\h and the -C- or "
    "[X...] in front count 1 too";

struct TextLineBytes {
  std::string bytes;     // the line's bytes before phrase coding
  size_t rawPrefix = 0;  // bytes of "-C-" or of the link prefix "[X" ... "]"
};

// Converts a Text or Verbatim line.
bool ConvertTextLine(const BookLine& line, const BookSettings& settings, TextLineBytes& out,
                     Diagnostics& diag);

// The CP437 bytes of `text` appended to `bytes`, when every character of
// it stands for itself in a text line: one with a CP437 form that is no
// control code, no code reserved in text lines and not `hiddenChar`. False,
// `bytes` as they were, for text that needs ConvertTextLine's checks and
// messages.
bool EncodeOwnCharacters(std::u32string_view text, uint8_t hiddenChar, std::string& bytes);

// The number of characters ExtractLine gives for these bytes with style
// codes kept (a tab counts 8).
int PlainLength(std::string_view bytes);

// Maps plain text (a title, a menu entry ...) to CP437; no markup. Columns
// in messages count from `firstColumn`.
bool ConvertPlainText(std::u32string_view text, const SourcePlace& place, int firstColumn,
                      std::string& out, Diagnostics& diag);

// Maps one character to CP437, refusing control characters other than tab
// and form feed; -1 with a message when it cannot be stored.
int MapCharacter(char32_t c, const SourcePlace& place, Diagnostics& diag);

// Characters named for a message: "“ (U+201C), ” (U+201D) and … (U+2026)".
std::string NamedCharacters(std::u32string_view characters);

// Why characters without a CP437 form cannot be stored, naming them all
// (and what to write instead of one): one message for a line.
std::string NoFormMessage(std::u32string_view characters);

// Whether a code may be the book's hidden character: not a blank, nor a
// control code that lines use (tab, form feed, line end, the emphasis
// codes, 0, 1, 27).
bool MayBeHiddenChar(int code);

// A hidden character that none of the book's text lines uses, so that every
// character of them shows: the first code from 2 on that may be one and is
// no phrase code; -1 when the lines use them all.
int UnusedHiddenChar(const BookSource& book);

// "U+201C", for messages.
std::string CodePointName(char32_t c);

}  // namespace tome
