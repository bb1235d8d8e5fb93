// The fuzz harnesses, one a kind of input. Each takes arbitrary bytes, runs
// the code that reads such input and checks an invariant of the result; it
// returns an empty string, or a description of the first broken invariant.
// The libFuzzer targets (fuzz_target.cpp) and the replay of the saved inputs
// in the tests (replay_main.cpp) share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tome {

using Harness = std::string (*)(const uint8_t* data, size_t size);

// Book images read by every line reader (fuzz_lines_body.h has the layout).
std::string RunLineReaders(const uint8_t* data, size_t size);
// Terminal bytes and pauses given to the key decoder.
std::string RunKeyDecoder(const uint8_t* data, size_t size);
// ANSI art and binary screens given to the picture import.
std::string RunPictureImport(const uint8_t* data, size_t size);
// A book image, a key script and a HELP.DOC given to the whole viewer.
std::string RunViewerScript(const uint8_t* data, size_t size);
// A book source given to the book compiler.
std::string RunBookCompiler(const uint8_t* data, size_t size);
// A Markdown document given to the book compiler.
std::string RunMarkdownCompiler(const uint8_t* data, size_t size);
// Export, printing and link lines over a book made from arbitrary bytes.
std::string RunOutputStreams(const uint8_t* data, size_t size);

struct NamedHarness {
  const char* name;
  Harness run;
};

// Every harness by the name of its target (fuzz_<name>) and corpus folder.
inline constexpr NamedHarness kHarnesses[] = {
    {"lines", RunLineReaders},     {"keys", RunKeyDecoder},
    {"pictures", RunPictureImport}, {"viewer", RunViewerScript},
    {"compiler", RunBookCompiler}, {"output", RunOutputStreams},
    {"markdown", RunMarkdownCompiler},
};

}  // namespace tome
