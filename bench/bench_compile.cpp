// The book compiler's speed and packing.
//
// 1. The built-in book (data/book.tome) and a book of prose (bench/data/
//    prose.txt repeated to 3,000 lines), compiled in-process from source to
//    a finished image, best of five runs.
// 2. tomebind, the program, on a book of prose as large as the image holds,
//    side by side with gzip -9 on the same source file, best of five runs of
//    each, in wall time and in CPU time (user and system); goal: at most 3
//    times gzip's wall time (what an author waits for), text stored at no
//    more than 0.50 of its plain size. Twice: the prose file repeated (its
//    lines come back word for word, which the phrase chooser counts once),
//    and prose of the same words that does not repeat (a word chain over the
//    file).
//
// "plain" is the bytes of the text lines before phrase coding, "stored" the
// bytes they take in the image; both count one byte a line for its end.
// ratio = stored / plain.
//
// What bounds tomebind's time: the phrase chooser's search, which swaps
// phrases while the whole text gets smaller and costs each swap on every
// line holding the two strings. Text that repeats is costed once a distinct
// line; text that does not repeat has thousands of distinct lines for each
// common string. On a large text the chooser works on up to 8 threads (the
// CPUs the process may use): the candidates are counted and matched, several
// swaps are costed at once, and the lines a change touches are parsed again
// and estimated in parallel, and so are the lines encoded; its wall time is
// a fraction of its CPU time, which stays about what one thread spends, plus
// the workers' waiting. What runs on one thread bounds the wall time from
// below: reading and converting the source, joining the lines, the steps of
// the search between two parallel loops, and writing the image. Most of the
// search is estimating again the lines each swap touches, though most of
// what a line contributes comes out as it was. gzip's one pass chooses no
// table; on text that does not repeat tomebind stays behind it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/command_time.h"
#include "bench/prose_book.h"
#include "bench/word_chain.h"
#include "tools/book_compiler.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Report(const char* name, const std::string& path) {
  auto image = std::make_unique<tome::BookImage>();
  tome::CompileStats stats;
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    tome::Diagnostics diag;
    const auto start = Clock::now();
    if (!tome::CompileBook(path, *image, diag, &stats)) {
      std::printf("%s: %s\n", name, diag.Message().c_str());
      return false;
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::printf(
      "%-14s %6d text lines %4d picture lines  compiled in %7.1f ms  plain %7zu  "
      "stored %7zu  ratio %.3f\n",
      name, stats.textLines, stats.pictureLines, best * 1000.0, stats.plainTextBytes,
      stats.storedTextBytes, tome::TextRatio(stats));
  return true;
}

// A line of prose as source text: the markup characters escaped.
std::string Escaped(const std::string& line) {
  std::string source;
  for (char c : line) {
    if (c == '\\' || (c == '@' && source.empty())) source.push_back('\\');
    source.push_back(c);
  }
  return source;
}

// A source of `lines` lines of the prose file, repeated as needed, or
// (`varied`) of a word chain over it.
std::string WriteProseBook(const std::vector<std::string>& prose, int lines,
                           const std::string& name, bool varied = false) {
  const std::vector<std::string> chain =
      varied ? tome::bench::ChainBook(prose, size_t(lines)) : std::vector<std::string>();
  const auto path = fs::temp_directory_path() / name;
  std::ofstream out(path);
  out << "@title Prose\n";
  for (int i = 0; i < lines; ++i) {
    if (i % 100 == 0 && i / 100 < 56) out << "@section Part " << i / 100 + 1 << "\n";
    out << Escaped(varied ? chain[size_t(i)] : prose[size_t(i) % prose.size()]) << "\n";
  }
  return path.string();
}

// The most lines of prose that still fit the image.
int LargestProseBook(const std::vector<std::string>& prose, bool varied) {
  auto image = std::make_unique<tome::BookImage>();
  int low = 1000, high = 16800;  // low fits, high may not
  while (high - low > 25) {
    const int middle = (low + high) / 2;
    const std::string path = WriteProseBook(prose, middle, "bench_compile_probe.tome", varied);
    tome::Diagnostics diag;
    tome::CompileStats stats;
    const bool fits = tome::CompileBook(path, *image, diag, &stats) && stats.phraseCoding;
    (fits ? low : high) = middle;
    fs::remove(path);
  }
  return low;
}

bool CompareWithGzip(const std::vector<std::string>& prose, const char* name, bool varied) {
  const int lines = LargestProseBook(prose, varied);
  const std::string source = WriteProseBook(prose, lines, "bench_compile_largest.tome", varied);
  const std::string image = source + ".img", zipped = source + ".gz";
  auto compiled = std::make_unique<tome::BookImage>();
  tome::Diagnostics diag;
  tome::CompileStats stats;
  if (!tome::CompileBook(source, *compiled, diag, &stats)) {
    std::printf("%s: %s\n", name, diag.Message().c_str());
    return false;
  }
  const tome::bench::CommandTime ours = tome::bench::TimeCommand(
      std::string(TOMEBIND_PATH) + " " + source + " -o " + image + " --image");
  const tome::bench::CommandTime gzip =
      tome::bench::TimeCommand("gzip -9 -c " + source + " > " + zipped);
  const double gzipRatio = double(fs::file_size(zipped)) / double(fs::file_size(source));
  std::printf("%-14s %6d text lines (%zu bytes of source)\n", name, stats.textLines,
              static_cast<size_t>(fs::file_size(source)));
  tome::bench::PrintAgainstGzip(ours, gzip);
  std::printf("  text stored at %.3f of its plain size (goal at most 0.50); gzip -9 at %.3f\n",
              tome::TextRatio(stats), gzipRatio);
  fs::remove(source), fs::remove(image), fs::remove(zipped);
  return ours.wall > 0 && gzip.wall > 0;
}

}  // namespace

int main() {
  bool ok = Report("built-in book", std::string(TOME_DATA_DIR) + "/book.tome");
  const std::vector<std::string> prose = tome::bench::ProseLines();
  const std::string source = WriteProseBook(prose, 3000, "bench_compile_prose.tome");
  ok = Report("prose book", source) && ok;
  fs::remove(source);
  ok = CompareWithGzip(prose, "largest prose", false) && ok;
  ok = CompareWithGzip(prose, "largest varied", true) && ok;
  return ok ? 0 : 1;
}
