// Reading a book source file: UTF-8 text split into lines, each with its
// place for messages.
#pragma once

#include <string>
#include <vector>

#include "tools/diagnostics.h"

namespace tome {

struct SourceLine {
  SourcePlace place;    // file and line; column 0
  std::u32string text;  // without the line end
};

// Reads a whole file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Reads `path` as UTF-8 text. Lines end at LF, CR LF or a lone CR; a byte
// order mark at the start is skipped. `shownName` names the file in places.
bool ReadSourceLines(const std::string& path, const std::string& shownName,
                     std::vector<SourceLine>& lines, Diagnostics& diag);

}  // namespace tome
