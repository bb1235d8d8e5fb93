#include "platform/replacement_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/terminal_signals.h"

namespace tome {

namespace {

namespace fs = std::filesystem;

// The temporary file a signal must remove. A signal handler can reach
// nothing else, so this one piece of state lives here; at most one
// ReplacementFile exists at a time.
// Every signal that ends the program while the file exists removes it;
// a file-size limit (SIGXFSZ) is ignored meanwhile, so that it shows as a
// write error (EFBIG) instead.
char gTemporary[PATH_MAX];
struct sigaction gPrevious[NSIG];

bool Guarded(int number) {
  return number == SIGXFSZ || EndsTheProgram(number);
}

void RemoveTemporaryAndDie(int signal) {
  if (gTemporary[0]) unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

void BlockSignals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number < NSIG; ++number)
    if (Guarded(number)) sigaddset(&set, number);
  sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

std::string Reason() {
  return std::strerror(errno);
}

// A write may take only part of a piece, so the loop resumes at `done`. Interrupted calls are
// retried, and empty pieces are skipped without a call.
bool WriteAll(int fd, const std::vector<std::vector<uint8_t>>& pieces) {
  for (const auto& piece : pieces) {
    size_t done = 0;
    while (done < piece.size()) {
      const ssize_t n = write(fd, piece.data() + done, piece.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
  }
  return true;
}

// The descriptor that "-", /dev/stdout, /dev/stderr or /dev/fd/N name; -1
// for any other path.
int NamedDescriptor(const std::string& path) {
  if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  // Needs at least one digit and allows at most five, so stoi cannot overflow: /dev/fd/12 gives
  // 12, while a six-digit number is treated as an ordinary path.
  if (path.starts_with("/dev/fd/") && path.size() > 8 &&
      path.find_first_not_of("0123456789", 8) == std::string::npos && path.size() < 14)
    return std::stoi(path.substr(8));
  return -1;
}

// Writes to an open descriptor that is not replaced: standard output, a
// FIFO, a device.
bool WriteThrough(int fd, const std::string& path, const OutputRequest& request,
                  std::string& error) {
  if (isatty(fd)) {
    error = "won't write a book to a terminal (" + path + "); name a file with -o";
    return false;
  }
  if (!WriteAll(fd, request.pieces)) {
    error = "cannot write " + path + ": " + Reason();
    return false;
  }
  return true;
}

// Refuses an output that is one of the files to keep.
bool CheckKept(const struct stat& target, const OutputRequest& request, std::string& error) {
  for (const std::string& keep : request.keep) {
    struct stat st;
    // Device and inode identify the file itself, so another spelling, a symbolic link or a hard
    // link is caught too. A kept name that cannot be examined is passed over.
    if (!keep.empty() && stat(keep.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino) {
      error = "the output " + request.path + " would overwrite " + keep + "; name another with -o";
      return false;
    }
  }
  return true;
}

// Copies each read bit to the execute bit two places lower: 0640 has read bits 0440, shifted to
// 0110, giving 0750.
unsigned WithExecute(unsigned mode) {
  return mode | ((mode & 0444) >> 2);
}

}  // namespace

int CreateFileBeside(const std::string& target, unsigned mode, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".tmp" + std::to_string(random() % 1000000);
    if (name.size() >= PATH_MAX) break;
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

void TakePlaceOf(int fd, const struct stat& old) {
  const bool owned = fchown(fd, old.st_uid, old.st_gid) == 0 ||
                     fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  static_cast<void>(owned);  // else the file is this user's, as any new file would be
  fchmod(fd, old.st_mode & 07777);
}

ReplacementFile::~ReplacementFile() {
  Discard();
}

bool ReplacementFile::Create(const std::string& target, unsigned mode, std::string& error) {
  Discard();
  target_ = target;
  BlockSignals(true);
  fd_ = CreateFileBeside(target, mode, name_);
  if (fd_ >= 0) {
    std::strcpy(gTemporary, name_.c_str());
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int number = 1; number < NSIG; ++number) {
      if (!Guarded(number) || sigaction(number, nullptr, &gPrevious[number]) != 0) continue;
      if (number == SIGXFSZ) {
        ::signal(number, SIG_IGN);
      } else if (gPrevious[number].sa_handler != SIG_IGN) {  // nohup
        sigaction(number, &action, nullptr);
      }
    }
  } else {
    // The new file goes beside the target; the author named the target.
    error = "cannot write " + target + ": " + (errno == ENOENT ? "no such directory" : Reason());
  }
  BlockSignals(false);
  return fd_ >= 0;
}

bool ReplacementFile::Commit(std::string& error) {
  bool ok = fsync(fd_) == 0 || errno == EINVAL;
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  if (!ok || rename(name_.c_str(), target_.c_str()) != 0) {
    error = Reason();
    ok = false;
  } else {
    name_.clear();
  }
  Discard();
  return ok;
}

void ReplacementFile::Discard() {
  BlockSignals(true);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!name_.empty()) unlink(name_.c_str());
  if (gTemporary[0]) {
    gTemporary[0] = 0;
    for (int number = 1; number < NSIG; ++number)
      if (Guarded(number)) sigaction(number, &gPrevious[number], nullptr);
  }
  name_.clear();
  BlockSignals(false);
}

bool WriteOutputFile(const OutputRequest& request, std::string& error) {
  const std::string& path = request.path;
  if (path.empty()) {
    error = "the output needs a name";
    return false;
  }
  if (const int fd = NamedDescriptor(path); fd >= 0) return WriteThrough(fd, path, request, error);

  struct stat st;
  const bool exists = stat(path.c_str(), &st) == 0;
  struct stat link;
  if (!exists && lstat(path.c_str(), &link) == 0) {
    error = path + " is a link to a file that does not exist";
    return false;
  }
  if (exists && !CheckKept(st, request, error)) return false;
  if (exists && S_ISDIR(st.st_mode)) {
    error = path + " is a directory";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = "cannot open " + path + ": " + Reason();
      return false;
    }
    const bool ok = WriteThrough(fd, path, request, error);
    close(fd);
    return ok;
  }

  // A regular file (through any links) or a new one: replaced by renaming.
  std::error_code ec;
  const std::string target = exists ? fs::canonical(path, ec).string() : path;
  if (ec) {
    error = "cannot find " + path + ": " + ec.message();
    return false;
  }
  unsigned mode = exists ? (st.st_mode & 0777) : (request.executable ? 0777 : 0666);
  if (exists && request.executable) mode = WithExecute(mode);
  ReplacementFile file;
  if (!file.Create(target, mode, error)) return false;
  if (exists) {
    struct stat old = st;
    old.st_mode = mode;
    TakePlaceOf(file.Descriptor(), old);
  }
  std::string reason;
  if (!WriteAll(file.Descriptor(), request.pieces)) {
    reason = Reason();
  } else if (file.Commit(reason)) {
    return true;
  }
  // The name the author gave, never the temporary file's.
  error = "cannot write " + path + ": " + reason + (exists ? "; it was left unchanged" : "");
  return false;
}

}  // namespace tome
