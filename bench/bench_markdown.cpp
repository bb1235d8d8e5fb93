// The book compiler on a Markdown document: tomebind on the largest
// document of prose that does not repeat (a word chain over bench/data/
// prose.txt, in paragraphs, with a chapter heading every hundred lines) that
// the image holds, side by side with gzip -9 on the same file, best of five
// runs of each, in wall time and in CPU time; goal: at most 3 times gzip's
// wall time. What bounds the figure is as for the book compiler
// (bench_compile.cpp): the phrase chooser, on up to 8 threads.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/command_time.h"
#include "bench/prose_book.h"
#include "bench/word_chain.h"
#include "tools/document_compiler.h"

namespace {

namespace fs = std::filesystem;

// A Markdown document of the first `lines` lines of the chain.
std::string ProseDocument(const std::vector<std::string>& chain, size_t lines) {
  std::string text = "# Prose\n\n";
  for (size_t i = 0; i < lines; ++i) {
    if (i % 100 == 0) text += "\n## Part " + std::to_string(i / 100 + 1) + "\n\n";
    text += chain[i] + "\n";
  }
  return text;
}

bool Fits(const std::string& text) {
  return tome::CompileDocument(text, tome::DocumentKind::Markdown, "prose.md").ok;
}

}  // namespace

int main() {
  const std::vector<std::string> chain = tome::bench::ChainBook(tome::bench::ProseLines(), 40000);
  size_t low = 100, high = chain.size();  // low fits, high does not
  if (Fits(ProseDocument(chain, high))) low = high;
  while (high - low > 25) {
    const size_t middle = (low + high) / 2;
    (Fits(ProseDocument(chain, middle)) ? low : high) = middle;
  }
  const std::string text = ProseDocument(chain, low);
  const fs::path dir = fs::temp_directory_path();
  const std::string source = (dir / "bench_markdown.md").string(), image = source + ".img",
                    zipped = source + ".gz";
  std::ofstream(source, std::ios::binary) << text;
  const tome::bench::CommandTime ours = tome::bench::TimeCommand(
      std::string(TOMEBIND_PATH) + " " + source + " -o " + image + " --image");
  const tome::bench::CommandTime gzip =
      tome::bench::TimeCommand("gzip -9 -c " + source + " > " + zipped);
  std::printf("largest Markdown document of prose that does not repeat: %zu lines, %zu bytes\n",
              low, text.size());
  tome::bench::PrintAgainstGzip(ours, gzip);
  if (!std::getenv("TOME_BENCH_KEEP")) fs::remove(source), fs::remove(image), fs::remove(zipped);
  return ours.wall > 0 && gzip.wall > 0 ? 0 : 1;
}
