// Reading a book source file: UTF-8 text split into lines, each with its
// place for messages, handed on one at a time so that memory stays small
// whatever the file's size.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tools/diagnostics.h"

namespace tome {

struct SourceLine {
  SourcePlace place;    // file and line; column 0
  std::u32string text;  // without the line end
};

// How the source is read.
struct SourceOptions {
  // Characters without a CP437 form are replaced by their nearest form
  // (NearestForm) where they have one.
  bool translit = false;
  // With translit, a character with no nearest form either becomes "?":
  // for a reader who wants to see a document, not to mend it.
  bool questionMarks = false;
};

// A source line holds at most this many bytes.
constexpr size_t kSourceLineMax = 16384;

// Reads `path` as UTF-8 text and gives each line to `take`, in order,
// until `take` returns false. Lines end at LF, CR LF or a lone CR; a byte
// order mark at the start is skipped. `shownName` names the file in places.
// A line that is not UTF-8 or is too long is reported and left out;
// `replaced` counts the characters --translit replaced. False when the file
// cannot be read or `take` said stop.
bool ReadSourceLines(const std::string& path, const std::string& shownName,
                     const SourceOptions& options, const std::function<bool(SourceLine&)>& take,
                     Diagnostics& diag, int& replaced);

// The same for a file's bytes already in memory.
bool ReadSourceText(std::string_view bytes, const std::string& shownName,
                    const SourceOptions& options, const std::function<bool(SourceLine&)>& take,
                    Diagnostics& diag, int& replaced);

// Whether every byte of `bytes` is ASCII.
bool IsAscii(std::string_view bytes);

// The line feeds in `bytes`.
size_t LineFeeds(std::string_view bytes);

}  // namespace tome
