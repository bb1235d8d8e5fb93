// Phrase coding: how well and how fast the book compiler's phrase coder
// packs English prose.
//
// Books: bench/data/prose.txt as it stands (or the file given as the first
// argument), and books of 2,000 and 16,800 lines (the most a book holds)
// made from it by a word chain of order two, wrapped at 72 columns.
//
// Measured: "plain" is the characters of the lines as the text has them (a
// tab counts 1, the carriage return is not counted); "stored" is the bytes
// of the coded lines, again without the carriage return. ratio = stored /
// plain; "with CR" counts one more byte a line on both sides. Times are for
// choosing the phrases and for encoding every line (best of three runs, one
// for the largest book). Each coded line is also checked to decode to its
// text and to be no longer than it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/word_chain.h"
#include "tools/phrase_coder.cpp"  // the coder itself, so the bench needs no tools library
#include "tools/worker_pool.cpp"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void Measure(const char* name, const std::vector<std::string>& lines, int runs) {
  double chooseSeconds = 1e9, encodeSeconds = 1e9;
  tome::PhraseSet set;
  std::vector<std::string> coded(lines.size());
  for (int run = 0; run < runs; ++run) {
    auto t0 = Clock::now();
    set = tome::ChoosePhrases(lines);
    auto t1 = Clock::now();
    const tome::PhraseCoder coder(set);
    for (size_t i = 0; i < lines.size(); ++i)  // a line that cannot be coded fails the check
      coded[i] = coder.Encode(lines[i]).value_or(lines[i] + '\x01');
    auto t2 = Clock::now();
    chooseSeconds = std::min(chooseSeconds, std::chrono::duration<double>(t1 - t0).count());
    encodeSeconds = std::min(encodeSeconds, std::chrono::duration<double>(t2 - t1).count());
  }
  size_t plain = 0, stored = 0;
  bool sound = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    plain += lines[i].size();
    stored += coded[i].size();
    sound =
        sound && coded[i].size() <= lines[i].size() && tome::DecodeLine(coded[i], set) == lines[i];
  }
  const double n = double(lines.size());
  std::printf(
      "%-18s %6zu lines %8zu plain %8zu stored  ratio %.4f (with CR %.4f)  "
      "choose %6.3f s  encode %6.3f s  %s\n",
      name, lines.size(), plain, stored, double(stored) / double(plain),
      (double(stored) + n) / (double(plain) + n), chooseSeconds, encodeSeconds,
      sound ? "round trip ok" : "ROUND TRIP FAILED");
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path path =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::path(__FILE__).parent_path() / "data" / "prose.txt";
  const std::vector<std::string> prose = ReadLines(path);
  if (prose.size() < 3) {
    std::fprintf(stderr, "bench_phrases: cannot read %s\n", path.c_str());
    return 1;
  }
  std::printf(
      "Phrase coding (plain: line characters, tab = 1, no CR; stored: coded bytes, no CR)\n");
  Measure("prose", prose, 3);
  Measure("chain, 2,000", tome::bench::ChainBook(prose, 2000), 3);
  Measure("chain, 16,800", tome::bench::ChainBook(prose, 16800), 1);
  return 0;
}
