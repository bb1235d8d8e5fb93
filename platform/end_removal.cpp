#include "platform/end_removal.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tome {

namespace {

// The file RemoveAtEnd registered, for the exit handler and signal handlers.
// gEndFileDevice and gEndFileInode tell the file itself, which alone is deleted.
char gEndFile[4096] = {};
dev_t gEndFileDevice = 0;
ino_t gEndFileInode = 0;
volatile sig_atomic_t gEndFileSet = 0;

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

}  // namespace tome
