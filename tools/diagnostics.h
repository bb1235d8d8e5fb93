// Where a problem in a book source lies, and the first problem found.
#pragma once

#include <string>

namespace tome {

// A place in a source file; line and column count from 1, 0 when unknown.
struct SourcePlace {
  std::string file;
  int line = 0;
  int column = 0;

  SourcePlace AtColumn(int c) const { return SourcePlace{file, line, c}; }
};

// "file:line:column", "file:line" or "file", as much as is known.
std::string DescribePlace(const SourcePlace& place);

// Keeps the first error reported; later ones are consequences and dropped.
// Fail returns false so that a caller can write `return diag.Fail(...)`.
class Diagnostics {
 public:
  bool Fail(const SourcePlace& place, const std::string& message);
  bool Fail(const std::string& message);
  const std::string& Message() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

}  // namespace tome
