// Runs the line-reader harness over saved inputs: each argument is a file or
// a directory of files. Built with the sanitizers by the tests, so the saved
// inputs are checked for memory faults without libFuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_lines_body.h"

namespace fs = std::filesystem;

static bool Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const std::string error = tome::RunLineReaders(bytes.data(), bytes.size());
  if (error.empty()) return true;
  std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
  return false;
}

int main(int argc, char** argv) {
  int files = 0, failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<fs::path> paths;
    if (fs::is_directory(argv[i])) {
      for (const auto& entry : fs::directory_iterator(argv[i]))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    } else {
      paths.push_back(argv[i]);
    }
    for (const auto& path : paths) {
      ++files;
      if (!Replay(path)) ++failed;
    }
  }
  std::printf("replayed %d inputs, %d failed\n", files, failed);
  return failed == 0 && files > 0 ? 0 : 1;
}
