#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/terminal_signals.h"

extern char** environ;

namespace tome {

namespace {

// The signal mask and the ignored signals found when the program started,
// read before main runs, so that a program started later gets them back.
struct SignalsAtStart {
  SignalsAtStart() {
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    sigemptyset(&toDefault);
    for (int number = 1; number < NSIG; ++number) {
      struct sigaction found {};
      if (sigaction(number, nullptr, &found) != 0) continue;
      if (found.sa_handler != SIG_IGN) sigaddset(&toDefault, number);
    }
  }
  sigset_t mask;
  sigset_t toDefault;  // every signal that was not ignored
};
const SignalsAtStart gSignalsAtStart;

// The file RemoveAtEnd registered, for the exit handler and signal handlers.
char gEndFile[4096] = {};
volatile sig_atomic_t gEndFileSet = 0;

// The signals that end this program while it waits for another one; Ctrl+C
// and Ctrl+\ are ignored meanwhile, as system() ignores them.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGALRM,   SIGUSR1, SIGUSR2,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr int kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

void OnEndWhileWaiting(int number) {
  EndAsSignal(number);
}

uint16_t DosCodeOf(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kDosAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kDosNotEnoughMemory;
    case ENOEXEC:
      return kDosBadFormat;
    default:
      return kDosGeneralFailure;
  }
}

// Signal dispositions for the time of a run, and back.
struct WaitingSignals {
  WaitingSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt);
    sigaction(SIGQUIT, &ignore, &quit);
    struct sigaction ending {};
    ending.sa_handler = OnEndWhileWaiting;
    sigemptyset(&ending.sa_mask);
    for (int i = 0; i < kEndingCount; ++i) {
      sigaction(kEndingSignals[i], nullptr, &found[i]);
      // A signal ignored now (nohup) stays ignored.
      if (found[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &ending, nullptr);
    }
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, &mask);
  }
  ~WaitingSignals() {
    for (int i = 0; i < kEndingCount; ++i) sigaction(kEndingSignals[i], &found[i], nullptr);
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
  }
  struct sigaction interrupt {
  }, quit{}, found[kEndingCount]{};
  sigset_t mask;
};

}  // namespace

std::vector<std::string> SplitParameters(const std::string& parameters) {
  std::vector<std::string> words;
  size_t start = parameters.find_first_not_of(' ');
  while (start != std::string::npos) {
    size_t end = parameters.find(' ', start);
    words.push_back(parameters.substr(start, end - start));
    start = end == std::string::npos ? end : parameters.find_first_not_of(' ', end);
  }
  return words;
}

uint16_t RunProgram(const std::string& path, const std::string& parameters) {
  std::vector<std::string> arguments = SplitParameters(parameters);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return kDosNotEnoughMemory;
  posix_spawnattr_setsigdefault(&attributes, &gSignalsAtStart.toDefault);
  posix_spawnattr_setsigmask(&attributes, &gSignalsAtStart.mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  int error;
  {
    WaitingSignals waiting;
    pid_t pid = 0;
    error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
    if (error == 0) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? 0 : DosCodeOf(error);
}

FileFacts LookUpName(const std::string& path) {
  FileFacts facts;
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.regularFile = S_ISREG(st.st_mode);
  facts.ownFile = facts.regularFile && st.st_uid == getuid();
  tm local{};
  time_t changed = st.st_mtime;
  localtime_r(&changed, &local);
  facts.date = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return facts;
}

bool DeleteFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

int64_t FreeBytesAt(const std::string& directory) {
  struct statvfs fs;
  if (statvfs(directory.c_str(), &fs) != 0) return -1;
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

int CreateSwapFile(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteSwapFile(int fd, const uint8_t* bytes, size_t count) {
  constexpr size_t kChunk = 32768;
  for (size_t done = 0; done < count;) {
    ssize_t n = pwrite(fd, bytes + done, std::min(kChunk, count - done), static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadSwapFile(int fd, uint8_t* bytes, size_t count) {
  constexpr size_t kChunk = 32768;
  for (size_t done = 0; done < count;) {
    ssize_t n = pread(fd, bytes + done, std::min(kChunk, count - done), static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void DiscardSwapFile(int fd, const std::string& path) {
  struct stat opened, named;
  bool same = fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
              opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  close(fd);
  if (same) unlink(path.c_str());
}

void RemoveAtEnd(const std::string& path) {
  gEndFileSet = 0;
  if (path.empty() || path.size() >= sizeof gEndFile) return;
  std::memcpy(gEndFile, path.c_str(), path.size() + 1);
  gEndFileSet = 1;
}

void RemoveFileAtEndNow() {
  if (!gEndFileSet) return;
  gEndFileSet = 0;
  unlink(gEndFile);
}

}  // namespace tome
