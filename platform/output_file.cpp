#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/end_removal.h"
#include "platform/process.h"
#include "platform/replacement_file.h"


namespace tome {

OutputTextFile::~OutputTextFile() {
  if (fd_ < 0) return;
  close(fd_);
  if (!replaces_.empty()) unlink(path_.c_str());
  Forget();
}

void OutputTextFile::Fail(int error) {
  failed_ = true;
  io_.Fail(error);
}

// No longer a file for the signal handlers to remove.
void OutputTextFile::Forget() {
  if (removeAtEnd_) ForgetRemoveAtEnd();
  removeAtEnd_ = false;
  replaces_.clear();
}

bool OutputTextFile::IsTerminal() const {
  return fd_ >= 0 && isatty(fd_);
}

// O_NONBLOCK keeps a FIFO without a reader from blocking the open (it fails
// with ENXIO instead); writes are blocking again afterwards.
void OutputTextFile::Open(const std::string& path, int flags) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  used_ = 0;
  failed_ = false;
  const int fd = open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    Fail(errno);
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  path_ = path;
}

// A new file beside the existing regular file `path` (beside a link's
// target), with that file's permissions; false when none can be made. A
// file the reader may not write is not replaced either: truncating it then
// fails, as it should.
bool OutputTextFile::OpenReplacement(const std::string& path) {
  struct stat old;
  char* target = realpath(path.c_str(), nullptr);
  if (target == nullptr) return false;
  const std::string replaced = target;
  std::free(target);
  if (stat(replaced.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
  if (faccessat(AT_FDCWD, replaced.c_str(), W_OK, AT_EACCESS) != 0) return false;
  std::string name;
  const int fd = CreateFileBeside(replaced, 0600, name);
  if (fd < 0) return false;
  TakePlaceOf(fd, old);
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  used_ = 0;
  failed_ = false;
  path_ = name;
  replaces_ = replaced;
  return true;
}

void OutputTextFile::Rewrite(const std::string& path) {
  if (io_.pending != 0) return;
  Forget();
  struct stat st;
  const bool existed = stat(path.c_str(), &st) == 0;
  if (!(existed && S_ISREG(st.st_mode) && OpenReplacement(path))) {
    Open(path, O_CREAT | O_TRUNC);
  }
  // The replacement, or a file this export made, must not outlive a signal.
  if (fd_ >= 0 && (!replaces_.empty() || !existed)) {
    RemoveAtEnd(path_, fd_);
    removeAtEnd_ = true;
  }
}

void OutputTextFile::Append(const std::string& path) {
  if (io_.pending != 0) return;
  Forget();
  Open(path, O_APPEND);
}

// Writes what the buffer holds; a failed write drops the rest of the block.
void OutputTextFile::Flush() {
  int done = 0;
  while (done < used_) {
    const ssize_t n = write(fd_, buffer_ + done, static_cast<size_t>(used_ - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<int>(n);
  }
  used_ = 0;
}

void OutputTextFile::WriteChar(uint8_t c) {
  if (io_.pending != 0) return;
  if (fd_ < 0) {
    Fail(EBADF);
    return;
  }
  buffer_[used_++] = c;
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
  if (close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (!replaces_.empty()) {
    if (failed_) {
      unlink(path_.c_str());  // the old file stays as it was
    } else if (rename(path_.c_str(), replaces_.c_str()) != 0) {
      Fail(errno);
      unlink(path_.c_str());
    }
  }
  Forget();
}

void OutputTextFile::CloseAndDelete() {
  if (fd_ < 0) return;
  struct stat opened, named;
  const bool same = fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode) &&
                    lstat(path_.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
                    named.st_ino == opened.st_ino;
  close(fd_);
  fd_ = -1;
  used_ = 0;
  if (same) unlink(path_.c_str());
  Forget();
}

}  // namespace tome
