// A file size limit for a test's lifetime.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tome {

// A file that may grow only so far: writes beyond the limit fail as on a
// full disk (EFBIG; the signal that would end the program is ignored here).
class LimitedFileSize {
 public:
  explicit LimitedFileSize(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~LimitedFileSize() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace tome
