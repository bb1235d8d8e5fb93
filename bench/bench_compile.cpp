// The book compiler's speed and packing: the built-in book (data/book.tome)
// and a large book of prose (bench/data/prose.txt repeated to 3,000 lines),
// each compiled from source to a finished image, best of five runs.
//
// "plain" is the bytes of the text lines before phrase coding, "stored" the
// bytes they take in the image; both count one byte a line for its end.
// ratio = stored / plain.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tools/book_compiler.h"

namespace {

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

// A source of `lines` lines of the prose file, repeated as needed.
std::string WriteProseBook(int lines) {
  std::ifstream in(std::string(TOME_BENCH_DATA_DIR) + "/prose.txt");
  std::vector<std::string> prose;
  for (std::string line; std::getline(in, line);) {
    std::string plain;  // printable ASCII only, markup characters escaped
    for (char c : line) {
      if (c < 32 || c >= 127) continue;
      if (c == '*' || c == '_' || c == '~' || c == '\\' || c == '@') plain.push_back('\\');
      plain.push_back(c);
    }
    prose.push_back(plain);
  }
  if (prose.empty()) prose.push_back("no prose found");
  const auto path = std::filesystem::temp_directory_path() / "bench_compile_prose.tome";
  std::ofstream out(path);
  out << "@title Prose\n";
  for (int i = 0; i < lines; ++i) {
    if (i % 100 == 0) out << "@section Part " << i / 100 + 1 << "\n";
    out << prose[i % prose.size()] << "\n";
  }
  return path.string();
}

}  // namespace

int main() {
  bool ok = Report("built-in book", std::string(TOME_DATA_DIR) + "/book.tome");
  const std::string prose = WriteProseBook(3000);
  ok = Report("prose book", prose) && ok;
  std::filesystem::remove(prose);
  return ok ? 0 : 1;
}
