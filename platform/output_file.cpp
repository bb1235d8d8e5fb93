/*
 * Collects characters in a buffer and writes them to a file descriptor a block at a time. Failures
 * go into the shared IoResult, and a pending one makes opening and writing do nothing until the
 * caller takes it. Closing still releases the descriptor then, but skips the last block.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>


namespace tome {

OutputTextFile::~OutputTextFile() {
  if (fd_ >= 0) close(fd_);
}

// O_NONBLOCK keeps a FIFO without a reader from blocking the open (it fails
// with ENXIO instead); writes are blocking again afterwards.
void OutputTextFile::Open(const std::string& path, int flags) {
  if (io_.pending != 0) return;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  used_ = 0;
  // O_NOCTTY keeps a terminal opened by name from becoming the controlling one.
  const int fd = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    io_.Fail(errno);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  path_ = path;
}

void OutputTextFile::Rewrite(const std::string& path) {
  Open(path, O_CREAT | O_TRUNC);
}

void OutputTextFile::Append(const std::string& path) {
  Open(path, O_APPEND);
}

// Writes what the buffer holds; a failed write drops the rest of the block.
void OutputTextFile::Flush() {
  int done = 0;
  while (done < used_) {
    const ssize_t n = write(fd_, buffer_ + done, static_cast<size_t>(used_ - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      io_.Fail(n < 0 ? errno : EIO);
      break;
    }
    // write may take part of the block: if 1000 of 1024 bytes went out, the next turn sends 24
    // from offset 1000.
    done += static_cast<int>(n);
  }
  used_ = 0;
}

void OutputTextFile::WriteChar(uint8_t c) {
  if (io_.pending != 0) return;
  if (fd_ < 0) {
    io_.Fail(EBADF);
    return;
  }
  buffer_[used_++] = c;
  // Flush empties the buffer even when it fails, so used_ is below kBufferSize at the next store.
  if (used_ == kBufferSize) Flush();
}

void OutputTextFile::WriteLineEnd() {
  WriteChar('\r');
  WriteChar('\n');
}

void OutputTextFile::Close() {
  if (fd_ < 0) return;
  if (io_.pending == 0) Flush();
  used_ = 0;
  if (close(fd_) != 0) io_.Fail(errno);
  fd_ = -1;
}

void OutputTextFile::CloseAndDelete() {
  if (fd_ < 0) return;
  struct stat opened, named;
  // Compared before the close, because an open descriptor keeps the inode number from being given
  // to another file.
  const bool same = fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode) &&
                    lstat(path_.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                    named.st_ino == opened.st_ino;
  close(fd_);
  fd_ = -1;
  used_ = 0;
  if (same) unlink(path_.c_str());
}

}  // namespace tome
