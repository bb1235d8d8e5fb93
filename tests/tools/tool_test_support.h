// Small helpers for the book compiler's tests: a scratch directory, compiling
// a source given as text, and reading a compiled book's lines back.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "tests/support/temp_dir.h"
#include "tools/book_compiler.h"
#include "tools/phrase_coder.h"

namespace tome {

class ScratchDir {
 public:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes a file (bytes as given) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The names of the files in the directory.
  std::vector<std::string> Files() const;

 private:
  TempDir temp_{"tomebind-test"};
  const std::filesystem::path dir_{temp_.path()};
};

struct Compiled {
  bool ok = false;
  std::string message;
  std::unique_ptr<BookImage> image = std::make_unique<BookImage>();
  CompileStats stats;
};

// Compiles `source` written to book.tome in `dir`.
Compiled CompileText(const std::string& source, const ScratchDir& dir);

// ExtractLine for lines 1..N (N = the book's text lines).
std::vector<std::string> ExtractAll(const BookImage& image, bool keepCodes);

// The stored bytes of line n, without the carriage return.
std::string StoredLine(const BookImage& image, int n);

// A test's name made of a case's name: letters and digits kept, anything
// else "_".
std::string CaseName(const std::string& text);

// A set of the right lengths whose phrases occur in no test text ("#Va",
// "##Wb", ...); tests then give single codes phrases of their own.
PhraseSet UnmatchableSet();

}  // namespace tome
