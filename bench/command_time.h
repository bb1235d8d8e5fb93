// Timing a whole command, as the benchmarks compare tomebind with another
// program: the best of five runs through the shell.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace tome::bench {

// The best of five runs of a shell command, in seconds; negative when it
// failed.
inline double TimeCommand(const std::string& command) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace tome::bench
