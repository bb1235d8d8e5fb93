// Reading the compiler's inputs (sources, included files, pictures, the
// viewer, books to dump): regular files only, and never more than a limit,
// so that a directory, a FIFO or /dev/zero gives a clear error instead of a
// crash, a hang or a run out of memory.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"

namespace tome {

// Why `path` cannot be read as an input: "is a directory", "is not a
// regular file", "does not exist" ...; empty when it can.
std::string InputProblem(const std::string& path);

// Reads the whole file. False with `error` ("NAME is a directory", "NAME is
// larger than ...") when it is not a regular file, cannot be read or holds
// more than `limit` bytes; reading stops as soon as the limit is passed.
bool ReadInputFile(const std::string& path, size_t limit, std::string& bytes, std::string& error);

// A regular file read line by line: lines end at LF, CR LF or a lone CR.
class LineInput {
 public:
  // False with `error` set when the file is not a regular file or cannot be
  // opened.
  bool Open(const std::string& path, std::string& error);
  // The next line without its end; false at the end of the file. A line
  // longer than `limit` bytes is cut there and `tooLong` set; the rest of
  // it is skipped.
  bool ReadLine(std::string& line, size_t limit, bool& tooLong);
  bool Failed() const { return file_.Failed(); }

 private:
  InputFile file_;
  int pending_ = -1;  // a byte read ahead after a CR
};

}  // namespace tome
