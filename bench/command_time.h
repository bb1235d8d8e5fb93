// Timing a whole command, as the benchmarks compare tomebind with another
// program: the best of five runs through the shell, in wall time and in
// CPU time (user and system, of the command and everything it started).
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tome::bench {

struct CommandTime {
  double wall = -1, cpu = -1;  // seconds, each the best of the runs; negative when it failed
};

inline double ChildrenCpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline CommandTime TimeCommand(const std::string& command) {
  CommandTime best{1e9, 1e9};
  for (int run = 0; run < 5; ++run) {
    const double cpuBefore = ChildrenCpu();
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return {};
    best.wall = std::min(
        best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    best.cpu = std::min(best.cpu, ChildrenCpu() - cpuBefore);
  }
  return best;
}

// tomebind's times beside gzip's, with both ratios. The goal (at most 3
// times gzip) is judged on wall time, what an author waits for.
inline void PrintAgainstGzip(const CommandTime& ours, const CommandTime& gzip) {
  const double wall = gzip.wall > 0 ? ours.wall / gzip.wall : 0;
  const double cpu = gzip.cpu > 0 ? ours.cpu / gzip.cpu : 0;
  std::printf(
      "  tomebind %7.1f ms wall %7.1f ms CPU   gzip -9 %7.1f ms wall %7.1f ms CPU\n"
      "  tomebind/gzip: wall %.2fx (goal at most 3x: %s), CPU %.2fx\n",
      ours.wall * 1000.0, ours.cpu * 1000.0, gzip.wall * 1000.0, gzip.cpu * 1000.0, wall,
      wall > 0 && wall <= 3.0 ? "met" : "not met", cpu);
}

}  // namespace tome::bench
