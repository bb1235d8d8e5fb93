/*
 * Delivers a list of byte pieces to a path, choosing between writing to a descriptor as it is and
 * building a new file that takes the target's place. WriteOutputFile sorts the cases; for a
 * regular or new file it runs Create, sets owner and mode, writes the pieces, then calls Commit.
 * Discard undoes whatever is unfinished, and the destructor calls it, so an early return needs no
 * cleanup of its own. Create and Discard keep the signal handler, the saved actions and the global
 * name in step by blocking the three signals while they change them.
 */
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

namespace tome {

namespace {

namespace fs = std::filesystem;

// The temporary file a signal must remove. A signal handler can reach
// nothing else, so this one piece of state lives here; at most one
// ReplacementFile exists at a time.
char gTemporary[PATH_MAX];
// Indexed like kSignals; holds meaningful actions only while gTemporary is non-empty.
struct sigaction gPrevious[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The signal stays blocked while its own handler runs, so the raised one is delivered on return
// and meets the default action. The process thus ends as killed by that signal, which its parent
// can see.
void RemoveTemporaryAndDie(int signal) {
  if (gTemporary[0]) unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void BlockSignals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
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

ReplacementFile::~ReplacementFile() {
  Discard();
}

bool ReplacementFile::Create(const std::string& target, unsigned mode, std::string& error) {
  Discard();
  target_ = target;
  std::random_device random;
  // Held until the name is recorded and the handlers are in place; a signal between open and that
  // point would leave the file behind.
  BlockSignals(true);
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    name_ = target + ".tmp" + std::to_string(random() % 1000000);
    if (name_.size() >= sizeof gTemporary) break;
    fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // Only a name already taken is worth another random number; other errors would recur.
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ >= 0) {
    std::strcpy(gTemporary, name_.c_str());
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) {
      sigaction(kSignals[i], nullptr, &gPrevious[i]);
      if (gPrevious[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);  // nohup
    }
  } else {
    error = "cannot create a file beside " + target + ": " + Reason();
    name_.clear();
  }
  BlockSignals(false);
  return fd_ >= 0;
}

bool ReplacementFile::Commit(std::string& error) {
  // EINVAL means the descriptor does not support syncing, which is no write failure. Syncing comes
  // before the rename so that the target's name never points at data not yet flushed.
  bool ok = fsync(fd_) == 0 || errno == EINVAL;
  // close stands first in the expression so that it runs even after a failed fsync.
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  if (!ok) {
    error = "cannot write " + name_ + ": " + Reason();
  } else if (rename(name_.c_str(), target_.c_str()) != 0) {
    error = "cannot write " + target_ + ": " + Reason();
    ok = false;
  } else {
    name_.clear();
  }
  Discard();
  return ok;
}

// Can be called repeatedly: each step checks whether there is anything to undo. After a successful
// Commit only the signal actions are left to restore.
void ReplacementFile::Discard() {
  BlockSignals(true);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!name_.empty()) unlink(name_.c_str());
  // A recorded name means Create installed the handlers, so gPrevious is valid to restore.
  if (gTemporary[0]) {
    gTemporary[0] = 0;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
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
  // Renaming over a link would replace the link itself, so the target is resolved to the real file
  // first.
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
    // The new file takes the old one's place: same permissions, and the
    // same owner where this user may give it.
    const bool owned = fchown(file.Descriptor(), st.st_uid, st.st_gid) == 0 ||
                       fchown(file.Descriptor(), static_cast<uid_t>(-1), st.st_gid) == 0;
    static_cast<void>(owned);  // else the file is this user's, as any new file would be
    // The mode given to open was cut by the umask; this sets the old file's permissions exactly.
    fchmod(file.Descriptor(), mode);
  }
  if (!WriteAll(file.Descriptor(), request.pieces)) {
    error = "cannot write " + file.Name() + ": " + Reason();
    return false;
  }
  return file.Commit(error);
}

}  // namespace tome
