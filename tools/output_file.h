// Writing the compiler's output whole or not at all: into a new file beside
// the target, renamed over it at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tome {

// Writes the pieces, in order, to `path`. An executable gets the execute
// permission wherever it has read permission. On failure nothing is left
// behind and `error` says why.
bool WriteOutputFile(const std::string& path, const std::vector<std::vector<uint8_t>>& pieces,
                     bool executable, std::string& error);

}  // namespace tome
