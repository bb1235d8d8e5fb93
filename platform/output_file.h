// Text files written by the program (an export), with DOS-style I/O results:
// every operation leaves its outcome in an IoResult that the caller reads
// and clears after it.
#pragma once

#include <cstdint>
#include <string>

namespace tome {

// The pending result of file and printer operations: 0 while all went well,
// else the error number (errno) of the first operation that failed. While a
// result is pending, further operations on the same IoResult do nothing, so
// that a failure is never overwritten before it has been read.
struct IoResult {
  int pending = 0;

  void Fail(int error) {
    if (pending == 0) pending = error;
  }
  // Reads the result and clears it, so that the next operation runs.
  int Take() {
    const int result = pending;
    pending = 0;
    return result;
  }
};

// A text file opened for writing through a buffer of 1024 bytes: characters
// are collected and written a block at a time, so a failing block write shows
// up in the result of the character that filled the buffer (or of Close).
class OutputTextFile {
 public:
  static constexpr int kBufferSize = 1024;

  explicit OutputTextFile(IoResult& io) : io_(io) {}
  ~OutputTextFile();  // closes an open file without reporting
  OutputTextFile(const OutputTextFile&) = delete;
  OutputTextFile& operator=(const OutputTextFile&) = delete;

  // Creates the file (mode 0666 less the umask), or replaces it when it
  // exists. An existing regular file (through links: their target) is
  // replaced only at a Close after which all went well: the text goes to a
  // new file beside it, with its permissions, renamed over it then; a
  // failure, CloseAndDelete or a signal that ends the program leaves the old
  // file as it was. A file that cannot be made beside it (a directory
  // without write permission) is truncated and written in place instead, as
  // is a device or FIFO. A new file, until Close, is deleted by a signal
  // that ends the program.
  void Rewrite(const std::string& path);
  // Opens an existing file for writing at its end.
  void Append(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Whether the file written is a terminal (its screen is then written over).
  bool IsTerminal() const;

  void WriteChar(uint8_t c);
  void WriteLineEnd();  // CR LF
  // Writes what the buffer holds and closes the file; a file being replaced
  // takes the old one's place now, unless a write of its own failed.
  void Close();
  // Closes the file and deletes it, when its name still stands for the very
  // file this object opened and that is a regular file; a file being
  // replaced is dropped and the old one stays. Results are dropped.
  void CloseAndDelete();

 private:
  void Open(const std::string& path, int flags);
  bool OpenReplacement(const std::string& path);
  void Fail(int error);
  void Flush();
  void Forget();

  IoResult& io_;
  int fd_ = -1;
  std::string path_;         // the file written (the new one beside, while replacing)
  std::string replaces_;     // the file it takes the place of at Close, if any
  bool failed_ = false;      // a write of this file failed
  bool removeAtEnd_ = false; // registered to go when a signal ends the program
  uint8_t buffer_[kBufferSize];
  int used_ = 0;
};

}  // namespace tome
