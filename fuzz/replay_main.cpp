// Runs the harnesses over saved inputs: `fuzz_replay CORPUS` replays
// CORPUS/<name>/* through the harness of that name, for every harness.
// Built with the sanitizers by the tests, so the saved inputs (the seeds and
// every input that once broke something) are checked for memory faults and
// broken invariants without libFuzzer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/harnesses.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_replay CORPUS\n");
    return 2;
  }
  // Absolute: harnesses that work with files change the current directory.
  const fs::path corpus = fs::absolute(argv[1]);
  int files = 0, failed = 0;
  for (const tome::NamedHarness& harness : tome::kHarnesses) {
    const fs::path folder = corpus / harness.name;
    std::vector<fs::path> paths;
    if (fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
      std::fprintf(stderr, "%s: no saved inputs\n", folder.c_str());
      ++failed;
    }
    for (const fs::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
      ++files;
      const std::string error = harness.run(bytes.data(), bytes.size());
      if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        ++failed;
      }
    }
  }
  std::printf("replayed %d inputs, %d failed\n", files, failed);
  return failed == 0 ? 0 : 1;
}
