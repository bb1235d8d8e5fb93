// Decoding speed of ExtractLine: every line of a book turned into plain text,
// reported as megabytes of plain text per second.
//
// Two books: one of the largest size (16,800 lines filling both blocks, so
// short lines of about seven stored bytes), and one of long lines (each
// about 120 stored bytes, some 180 characters of text). Lines mix letters,
// phrase codes, emphasis codes and the odd tab.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "book/line_reader.h"
#include "tests/support/book_builder.h"

namespace {

using tome::BookBuilder;
using tome::BookImage;
using tome::LineReader;

// Stored bytes of one text line of exactly `length` bytes.
std::string MakeLine(std::mt19937& rng, int length) {
  std::string line;
  bool emphasis = false;
  while (static_cast<int>(line.size()) < length) {
    const int roll = rng() % 100;
    if (line.empty() || roll < 45) {
      line += static_cast<char>('a' + rng() % 26);
    } else if (roll < 85) {
      line += static_cast<char>(127 + rng() % 128);  // a phrase code
    } else if (roll < 97) {
      line += static_cast<char>(emphasis ? tome::kEmph1Off : tome::kEmph1On);
      emphasis = !emphasis;
    } else {
      line += static_cast<char>(tome::kTab);
    }
  }
  return line;
}

// A book whose blocks hold `linesPerBlock` lines each, filling both blocks.
BookImage MakeBook(std::mt19937& rng, int linesPerBlock) {
  BookBuilder b;
  const int content = static_cast<int>(tome::kBlockSize) - linesPerBlock;  // less the CRs
  for (int block = 0; block < 2; ++block)
    for (int i = 0; i < linesPerBlock; ++i)
      b.Line(MakeLine(rng, content * (i + 1) / linesPerBlock - content * i / linesPerBlock));
  b.splitLine = linesPerBlock;
  return b.Build();
}

void Measure(const char* name, const BookImage& image, bool keepCodes) {
  LineReader r;
  SetBook(r, image);
  r.lineCount = image.LineCount();
  std::string text;
  uint64_t bytes = 0;
  int passes = 0;
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  do {
    for (int line = 1; line <= r.lineCount; ++line) {
      tome::ExtractLine(r, static_cast<uint16_t>(line), keepCodes, text);
      bytes += text.size();
    }
    ++passes;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (seconds < 0.5);
  std::printf("%-28s mode %d  %5d lines  %7.1f chars/line  %8.1f MB/s\n", name, keepCodes ? 1 : 0,
              r.lineCount, static_cast<double>(bytes) / passes / r.lineCount,
              bytes / seconds / 1e6);
}

}  // namespace

int main() {
  std::mt19937 rng(1);
  const BookImage largest = MakeBook(rng, tome::kLinesMax / 2);
  const BookImage longLines = MakeBook(rng, 530);
  std::printf("ExtractLine, plain text decoded (target: 100 MB/s or more)\n");
  for (bool keepCodes : {false, true}) {
    Measure("16,800 lines, full blocks", largest, keepCodes);
    Measure("long lines, full blocks", longLines, keepCodes);
  }
  return 0;
}
