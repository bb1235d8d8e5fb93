// One libFuzzer target: TOME_FUZZ_HARNESS names the harness it runs. A
// broken invariant aborts, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/harnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string error = tome::TOME_FUZZ_HARNESS(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
