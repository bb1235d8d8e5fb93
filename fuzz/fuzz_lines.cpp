// libFuzzer target: arbitrary bytes as a book image, read by every line reader.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_lines_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string error = tome::RunLineReaders(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz_lines: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
