// One libFuzzer target: TOME_FUZZ_HARNESS is the name of the harness it
// runs (kHarnesses). A broken invariant aborts, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/harnesses.h"

namespace {

// The harness named TOME_FUZZ_HARNESS; a name that is not there is a build
// fault, reported at the first input.
tome::Harness NamedHarness() {
  for (const tome::NamedHarness& harness : tome::kHarnesses)
    if (std::string_view(harness.name) == TOME_FUZZ_HARNESS) return harness.run;
  std::fprintf(stderr, "fuzz: no harness named %s\n", TOME_FUZZ_HARNESS);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tome::Harness run = NamedHarness();
  const std::string error = run(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "fuzz: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
