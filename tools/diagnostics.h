// Where a problem in a book source lies, and the problems found in a run.
#pragma once

#include <string>
#include <vector>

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

// At most `max` characters of what the author wrote, for a message; longer
// text is cut and ends in "...".
std::string Quote(const std::string& text, size_t max = 40);

// Collects the errors of a run in the order of their places (file, line,
// column; messages without a place first; equal places in the order they
// came): the first kShownMax are kept, the rest only counted. Fail returns
// false so that a caller can write `return diag.Fail(...)`. Warnings (a
// title cut to its limit ...) are kept apart, in the same order: they do
// not stop the book.
class Diagnostics {
 public:
  static constexpr int kShownMax = 25;

  bool Fail(const SourcePlace& place, const std::string& message);
  bool Fail(const std::string& message);
  int Count() const { return count_; }
  // Every kept message on a line of its own, then how many more there were.
  std::string Message() const;

  void Warn(const SourcePlace& place, const std::string& message);
  // "file:line: warning: ..." each.
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  // Puts `text` among `texts` in the order of `places`, at most kShownMax.
  static void Keep(std::vector<SourcePlace>& places, std::vector<std::string>& texts,
                   const SourcePlace& place, std::string text);

  int count_ = 0;
  std::vector<std::string> messages_;
  std::vector<SourcePlace> messagePlaces_;
  std::vector<std::string> warnings_;
  std::vector<SourcePlace> warningPlaces_;
};

}  // namespace tome
