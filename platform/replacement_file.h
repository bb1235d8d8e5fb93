// Writing the compiler's output whole or not at all, and only where it is
// meant to go.
//
// - "-", /dev/stdout and /dev/fd/N: written to that descriptor (never to a
//   terminal);
// - a regular file, or a link to one: replaced atomically by a new file
//   beside the target, renamed over it, with the target's permissions (and
//   owner, where allowed); the link stays a link;
// - a name that does not exist yet: created the same way, permissions from
//   the umask;
// - a FIFO, a device or another file that is not regular: written through
//   directly, never replaced;
// - a directory, a dangling link or one of the files the run must keep
//   (its inputs, the viewer, tomebind itself): refused.
// Nothing is left behind after an error, nor when a signal ends the program
// while the new file is being written; a file-size limit is a write error.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tome {

struct OutputRequest {
  std::string path;
  std::vector<std::vector<uint8_t>> pieces;  // written in order
  bool executable = false;  // a program: execute permission wherever there is read permission
  std::vector<std::string> keep;  // files the output may never be
};

// Writes the request; false with `error` saying why (without a "tomebind: ").
bool WriteOutputFile(const OutputRequest& request, std::string& error);

// Creates a new file beside `target` ("TARGET.tmpNNNNNN", never through a
// link) with `mode` before the umask; its descriptor with `name` set, or -1.
int CreateFileBeside(const std::string& target, unsigned mode, std::string& name);
// Gives a file that replaces `old` its permissions, and its owner where this
// user may.
void TakePlaceOf(int fd, const struct stat& old);

// A new file beside `target`, renamed over it by Commit and removed in every
// other case, a signal that ends the program included. One at a time.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the file with `mode` (before the umask).
  bool Create(const std::string& target, unsigned mode, std::string& error);
  int Descriptor() const { return fd_; }
  const std::string& Name() const { return name_; }
  // Renames the file over the target; false with `error` the reason.
  bool Commit(std::string& error);

 private:
  void Discard();

  std::string target_, name_;
  int fd_ = -1;
};

}  // namespace tome
