// The largest book of English prose, shared by the benchmarks that need one:
// bench/data/prose.txt repeated, compiled with phrase coding, as many lines
// as the two text blocks hold. Needs TOME_BENCH_DATA_DIR.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/book_compiler.h"

namespace tome::bench {

// The prose file's lines, printable ASCII only.
inline std::vector<std::string> ProseLines() {
  std::ifstream in(std::string(TOME_BENCH_DATA_DIR) + "/prose.txt");
  std::vector<std::string> prose;
  for (std::string line; std::getline(in, line);) {
    std::string plain;
    for (char c : line)
      if (c >= 32 && c < 127) plain.push_back(c);
    prose.push_back(plain);
  }
  if (prose.empty()) prose.push_back("no prose found");
  return prose;
}

// The i-th line of a text of `prose` repeated.
inline const std::string& ProseLine(const std::vector<std::string>& prose, int i) {
  return prose[static_cast<size_t>(i) % prose.size()];
}

// Compiles a book of `header` (source lines such as "@rights export") and
// `lines` lines of prose, the compiler's markup characters escaped; false
// when they do not fit.
inline bool CompileProse(const std::vector<std::string>& prose, int lines,
                         const std::string& header, BookImage& image) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tome_bench_prose_" + std::to_string(getpid()) + ".tome");
  {
    std::ofstream out(path);
    out << "@title Prose\n" << header;
    for (int i = 0; i < lines; ++i) {
      for (char c : ProseLine(prose, i)) {
        if (c == '*' || c == '_' || c == '~' || c == '\\' || c == '@') out << '\\';
        out << c;
      }
      out << '\n';
    }
  }
  Diagnostics diag;
  const bool ok = CompileBook(path.string(), image, diag);
  std::filesystem::remove(path);
  return ok;
}

// The largest book of prose that compiles, found by halving the interval;
// gives its number of lines.
inline int MaxProseBook(const std::vector<std::string>& prose, const std::string& header,
                        BookImage& image) {
  int fits = 1, fails = kLinesMax + 1;
  while (fails - fits > 1) {
    const int mid = (fits + fails) / 2;
    BookImage trial;
    (CompileProse(prose, mid, header, trial) ? fits : fails) = mid;
  }
  CompileProse(prose, fits, header, image);
  return fits;
}

}  // namespace tome::bench
