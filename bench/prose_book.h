// The largest book of English prose, shared by the benchmarks that need one:
// the lines of a text file (our own bench/data/prose.txt, or another text)
// repeated, compiled with phrase coding, as many lines as the two text blocks
// hold. Needs TOME_BENCH_DATA_DIR.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/book_compiler.h"

namespace tome::bench {

// A text file's lines, printable ASCII only; none when it cannot be read.
inline std::vector<std::string> TextFileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    std::string plain;
    for (char c : line)
      if (c >= 32 && c < 127) plain.push_back(c);
    lines.push_back(plain);
  }
  return lines;
}

// Our prose file's lines, printable ASCII only.
inline std::vector<std::string> ProseLines() {
  std::vector<std::string> prose = TextFileLines(std::string(TOME_BENCH_DATA_DIR) + "/prose.txt");
  if (prose.empty()) prose.push_back("no prose found");
  return prose;
}

// The i-th line of a text of `source` repeated.
inline const std::string& ProseLine(const std::vector<std::string>& source, int i) {
  return source[static_cast<size_t>(i) % source.size()];
}

// Compiles a book titled `title` of `header` (source lines such as
// "@rights export") and `lines` lines of `source` repeated, the compiler's
// markup characters escaped; with `sectionLines`, a section named "Part N"
// starts every that many lines. False when they do not fit.
inline bool CompileProse(const std::vector<std::string>& source, int lines,
                         const std::string& header, BookImage& image,
                         const std::string& title = "Prose", int sectionLines = 0) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("tome_bench_prose_" + std::to_string(getpid()) + ".tome");
  {
    std::ofstream out(path);
    out << "@title " << title << '\n' << header;
    for (int i = 0; i < lines; ++i) {
      if (sectionLines > 0 && i % sectionLines == 0)
        out << "@section Part " << i / sectionLines + 1 << '\n';
      for (char c : ProseLine(source, i)) {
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

// The largest book of `source` repeated that compiles, found by halving the
// interval; gives its number of lines.
inline int MaxProseBook(const std::vector<std::string>& source, const std::string& header,
                        BookImage& image, const std::string& title = "Prose",
                        int sectionLines = 0) {
  int fits = 1, fails = kLinesMax + 1;
  while (fails - fits > 1) {
    const int mid = (fits + fails) / 2;
    BookImage trial;
    (CompileProse(source, mid, header, trial, title, sectionLines) ? fits : fails) = mid;
  }
  CompileProse(source, fits, header, image, title, sectionLines);
  return fits;
}

}  // namespace tome::bench
