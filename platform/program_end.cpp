#include "platform/program_end.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace tome {

namespace {

// The file RemoveAtEnd registered, for the exit handler and signal handlers.
// gEndFileDevice and gEndFileInode tell the file itself, which alone is deleted.
char gEndFile[4096] = {};
dev_t gEndFileDevice = 0;
ino_t gEndFileInode = 0;
volatile sig_atomic_t gEndFileSet = 0;

// The process EndChildAtEnd registered.
pid_t gEndChild = 0;
ChildKind gEndChildKind = ChildKind::Program;
volatile sig_atomic_t gEndChildSet = 0;
constexpr int kChildGraceMs = 1000;  // its time to end before this program does

// Waits up to the grace time for the child to end (reaping it); true when it
// did. Safe in a signal handler.
bool ChildEndsInTime(pid_t pid) {
  const timespec step{0, 10 * 1000 * 1000};
  for (int waited = 0; waited < kChildGraceMs; waited += 10) {
    const pid_t ended = waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno == ECHILD)) return true;
    nanosleep(&step, nullptr);
  }
  return false;
}

}  // namespace

bool NameHolds(const char* path, dev_t device, ino_t inode) {
  struct stat named;
  return lstat(path, &named) == 0 && named.st_dev == device && named.st_ino == inode;
}

void RemoveAtEnd(const std::string& path, int fd) {
  gEndFileSet = 0;
  struct stat opened;
  if (path.size() >= sizeof gEndFile || fstat(fd, &opened) != 0) return;
  std::memcpy(gEndFile, path.c_str(), path.size() + 1);
  gEndFileDevice = opened.st_dev;
  gEndFileInode = opened.st_ino;
  gEndFileSet = 1;
}

void ForgetRemoveAtEnd() {
  gEndFileSet = 0;
}

void RemoveFileAtEndNow() {
  if (!gEndFileSet) return;
  gEndFileSet = 0;
  if (NameHolds(gEndFile, gEndFileDevice, gEndFileInode)) unlink(gEndFile);
}

void EndChildAtEnd(pid_t pid, ChildKind kind) {
  gEndChildSet = 0;
  gEndChild = pid;
  gEndChildKind = kind;
  gEndChildSet = 1;
}

void ForgetChildAtEnd() {
  gEndChildSet = 0;
}

void EndChildAtEndNow(int signal) {
  if (!gEndChildSet) return;
  gEndChildSet = 0;
  const int saved = errno;
  if (gEndChildKind == ChildKind::Program) {
    kill(gEndChild, signal);
    ChildEndsInTime(gEndChild);
  } else {
    killpg(gEndChild, SIGTERM);
    if (!ChildEndsInTime(gEndChild)) {
      killpg(gEndChild, SIGKILL);
      waitpid(gEndChild, nullptr, 0);
    } else {
      killpg(gEndChild, SIGKILL);  // what the command left in its group
    }
  }
  errno = saved;
}

}  // namespace tome
