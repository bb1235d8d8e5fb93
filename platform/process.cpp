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

#include "platform/end_child.h"
#include "platform/end_removal.h"
#include "platform/terminal_signals.h"

extern char** environ;

namespace tome {

namespace {

// Adds a signal to a set bit by bit. sigaddset refuses the signals the C
// library keeps for itself (32 and 33), and posix_spawn starts a program
// with those ignored unless they are in its set of signals to default.
void AddToSet(sigset_t& set, int number) {
  constexpr int kBits = 8 * sizeof(unsigned long);
  auto* words = reinterpret_cast<unsigned long*>(&set);
  words[(number - 1) / kBits] |= 1UL << ((number - 1) % kBits);
}

// The signal mask and the ignored signals found when the program started,
// read before main runs, so that a program started later gets them back.
// The C library's own signals cannot be asked; they are never ignored at
// start.
struct SignalsAtStart {
  SignalsAtStart() {
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    sigemptyset(&toDefault);
    for (int number = 1; number < NSIG; ++number) {
      if (number == SIGKILL || number == SIGSTOP) continue;
      struct sigaction found {};
      if (sigaction(number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) continue;
      AddToSet(toDefault, number);
    }
  }
  sigset_t mask;
  sigset_t toDefault;  // every signal that was not ignored
};
const SignalsAtStart gSignalsAtStart;

// The DOS result code for the errno of a program that could not be started.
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
    // An error not listed, such as EIO, becomes 31, so a failed start never yields the 0 that
    // RunProgram returns for success.
    default:
      return kDosGeneralFailure;
  }
}

// Moves `count` bytes between memory and the start of a file in chunks of
// 32,768 through `transfer` (pread or pwrite); false on an error or a short
// transfer.
template <typename Transfer>
bool TransferWhole(size_t count, Transfer transfer) {
  constexpr size_t kChunk = 32768;
  // With a count of 70,000 the chunks are 32,768, 32,768 and 4,464 bytes; a count of 0 succeeds
  // without a transfer.
  for (size_t done = 0; done < count;) {
    ssize_t n = transfer(done, std::min(kChunk, count - done));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is the end of the file for pread, so a file shorter than count fails here
    // instead of looping forever.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

ProgramRunSignals::ProgramRunSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction ending {};
  ending.sa_handler = EndAsSignal;
  sigemptyset(&ending.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    // The disposition found is saved before a new one is set. A signal skipped here keeps changed_
    // false, and the destructor leaves it alone.
    if (!EndsTheProgram(number) || sigaction(number, nullptr, &found_[number]) != 0) continue;
    changed_[number] = true;
    if (number == SIGINT || number == SIGQUIT) {
      sigaction(number, &ignore, nullptr);
    } else if (found_[number].sa_handler != SIG_IGN) {  // one ignored now (nohup) stays so
      sigaction(number, &ending, nullptr);
    }
  }
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigprocmask(SIG_BLOCK, &child, &mask_);
}

// Each instance puts back what it found itself, so nested ones must end in reverse order, as
// scopes do. The mask comes last: a SIGCHLD held back during the wait is delivered under the
// restored dispositions.
ProgramRunSignals::~ProgramRunSignals() {
  for (int number = 1; number < NSIG; ++number) {
    if (changed_[number]) sigaction(number, &found_[number], nullptr);
  }
  sigprocmask(SIG_SETMASK, &mask_, nullptr);
}

// For "  a  bc" start goes to 2 and gives "a", then to 5 and gives "bc", where find returns npos
// and substr stops at the end of the string. Only the blank separates: tabs and quotes stay in the
// words.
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

std::string ReplaceProgram(const std::string& path, char** argv) {
  execv(path.c_str(), argv);
  return std::strerror(errno);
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
    ProgramRunSignals waiting;
    pid_t pid = 0;
    {
      EndingSignalsHeld held;  // the program is registered before a signal can end us
      error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), environ);
      if (error == 0) EndChildAtEnd(pid, ChildKind::Program);
    }
    if (error == 0) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ForgetChildAtEnd();
    }
  }
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? 0 : DosCodeOf(error);
}

FileFacts LookUpName(const std::string& path) {
  FileFacts facts;
  struct stat st;
  // A name that cannot be looked up for whatever reason, not just a missing one, reports exists as
  // false.
  if (path.empty() || lstat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.regularFile = S_ISREG(st.st_mode);
  facts.ownFile = facts.regularFile && st.st_uid == getuid();
  tm local{};
  time_t changed = st.st_mtime;
  localtime_r(&changed, &local);
  // tm counts years from 1900 and months from 0, while Date holds the full year and months from 1.
  facts.date = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  return facts;
}

bool DeleteFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

int64_t FreeBytesAt(const std::string& directory) {
  struct statvfs fs;
  if (statvfs(directory.c_str(), &fs) != 0) return -1;
  // f_bavail counts blocks of f_frsize bytes open to unprivileged users. Both are widened first:
  // 2,000,000 blocks of 4,096 bytes make 8,192,000,000, too many for 32 bits.
  return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

int CreateSwapFile(const std::string& path) {
  // O_EXCL makes the open fail when the name exists, even as a dangling link. O_CLOEXEC keeps the
  // descriptor out of a program started while the file is open.
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteSwapFile(int fd, const uint8_t* bytes, size_t count) {
  return TransferWhole(count, [&](size_t done, size_t n) {
    // pwrite takes its offset as an argument and leaves the file position alone, so ReadSwapFile
    // can follow on the same descriptor without a seek.
    return pwrite(fd, bytes + done, n, static_cast<off_t>(done));
  });
}

bool ReadSwapFile(int fd, uint8_t* bytes, size_t count) {
  return TransferWhole(count, [&](size_t done, size_t n) {
    return pread(fd, bytes + done, n, static_cast<off_t>(done));
  });
}

void DiscardSwapFile(int fd, const std::string& path) {
  struct stat opened;
  // Checked while fd is open, since after the close the inode number could pass to a new file.
  bool same = fstat(fd, &opened) == 0 && NameHolds(path.c_str(), opened.st_dev, opened.st_ino);
  close(fd);
  if (same) unlink(path.c_str());
}

}  // namespace tome
