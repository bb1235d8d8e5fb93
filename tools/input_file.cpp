#include "tools/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tome {

namespace fs = std::filesystem;

std::string InputProblem(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return ec == std::errc::no_such_file_or_directory ? "does not exist" : ec.message();
  if (fs::is_directory(status)) return "is a directory";
  if (!fs::is_regular_file(status)) return "is not a regular file";
  return "";
}

namespace {

std::string OpenError(const std::string& path) {
  // Saved first, since the status query may change errno.
  const int saved = errno;
  std::string problem = InputProblem(path);
  if (problem.empty()) problem = std::string("cannot be read: ") + std::strerror(saved);
  return path + " " + problem;
}

}  // namespace

bool ReadInputFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
  InputFile file;
  if (!file.Open(path)) {
    error = OpenError(path);
    return false;
  }
  // Read in large pieces, one more byte than the limit at most, so that a
  // file just past it is told from one that fills it, into room for the
  // file as large as it is and the one byte that tells its end: the bytes
  // are neither moved nor cleared beyond it.
  bytes.clear();
  if (const std::optional<uint64_t> size = FileSize(path))
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(*size, limit)) + 1);
  constexpr size_t kPiece = 1 << 16;
  for (;;) {
    const size_t had = bytes.size();
    const size_t room = bytes.capacity() > had ? bytes.capacity() - had : kPiece;
    const size_t want = std::min({kPiece, room, limit + 1 - had});
    bytes.resize(had + want);
    const size_t got = file.Read(bytes.data() + had, want);
    bytes.resize(had + got);
    if (got == 0) break;
    if (bytes.size() > limit) {
      error = path + " is larger than " + std::to_string(limit) + " bytes";
      return false;
    }
  }
  if (file.Failed()) {
    error = path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool LineInput::Open(const std::string& path, std::string& error) {
  pending_ = -1;
  if (file_.Open(path)) return true;
  error = OpenError(path);
  return false;
}

bool LineInput::ReadLine(std::string& line, size_t limit, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c = pending_ >= 0 ? pending_ : file_.ReadByte();
  pending_ = -1;
  // Reached only with no byte left: a last line without an end is still returned, and a final LF
  // adds no empty line.
  if (c < 0) return false;
  for (; c >= 0 && c != '\n' && c != '\r'; c = file_.ReadByte()) {
    if (line.size() < limit) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (c == '\r') {
    const int next = file_.ReadByte();
    // After a lone CR the byte read belongs to the next line and is kept for it; at the end of the
    // file it is negative, which means nothing is pending.
    if (next != '\n') pending_ = next;
  }
  return true;
}

}  // namespace tome
