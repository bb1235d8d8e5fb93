// The compiler's images of fixed books, byte for byte. The phrase chooser,
// the line encoder and the block layout are tuned for speed; such work must
// leave every image as it was, on any number of threads, and this shows any
// that changed. A change
// that is meant to make images smaller updates the figures here, and says
// what it saved.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/word_chain.h"
#include "book/crc32.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

std::vector<std::string> ProseLines() {
  std::ifstream in(std::string(TOME_BENCH_DATA_DIR) + "/prose.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    std::string plain;
    for (char c : line)
      if (c >= 32 && c < 127 && c != '*' && c != '_' && c != '~' && c != '\\') plain += c;
    lines.push_back(plain.starts_with("@") ? plain.substr(1) : plain);
  }
  return lines;
}

// Prose that does not repeat, in sections, with a table of line drawing
// now and then: lines of CP437 graphics, which only phrases can code.
std::string ChainedProse(int lineCount) {
  const std::vector<std::string> chain = bench::ChainBook(ProseLines(), size_t(lineCount));
  std::string source = "@title Chained prose\n";
  for (int i = 0; i < lineCount; ++i) {
    if (i % 120 == 0) source += "@section Part " + std::to_string(i / 120 + 1) + "\n";
    if (i % 45 == 0) source += "\u250C\u2500\u2500\u2510 " + chain[size_t(i)] + "\n";
    source += chain[size_t(i)] + "\n";
  }
  return source;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ImageCase {
  const char* name;
  std::string source;
  uint32_t crc;
  size_t storedBytes;
};

TEST(ImageIdentityTest, FixedBooksCompileToTheImagesTheyAlwaysHad) {
  const std::string fixtures = std::string(TOME_SOURCE_DIR) + "/tests/e2e/fixtures/";
  const ImageCase cases[] = {
      {"menu56", FileText(fixtures + "menu56.tome"), 0xB58C68CD, 3192},
      {"menupic", FileText(fixtures + "menupic.tome"), 0x341EAC99, 914},
      {"links", FileText(fixtures + "links.tome"), 0xB1EF725E, 834},
      {"chained prose, 600 lines", ChainedProse(600), 0xF7695A9B, 17169},
      {"chained prose, 4,000 lines", ChainedProse(4000), 0x498E7A54, 117951},
  };
  // The compiler works on as many threads as the CPUs it may run on: once
  // with all of this machine's, once with one.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  for (const cpu_set_t* cpus : {&all, &one}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof *cpus, cpus), 0);
    const int count = CPU_COUNT(cpus);
    for (const ImageCase& c : cases) {
      ScratchDir dir;
      const Compiled compiled = CompileText(c.source, dir);
      ASSERT_TRUE(compiled.ok) << c.name << ": " << compiled.message;
      const uint32_t crc = Crc32(compiled.image->bytes.data(), compiled.image->bytes.size());
      char found[64];
      std::snprintf(found, sizeof found, "0x%08X, %zu", crc, compiled.stats.storedBytes);
      EXPECT_EQ(crc, c.crc) << c.name << " on " << count << " CPUs: now " << found;
      EXPECT_EQ(compiled.stats.storedBytes, c.storedBytes)
          << c.name << " on " << count << " CPUs: now " << found;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace tome
