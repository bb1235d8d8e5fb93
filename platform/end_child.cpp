#include "platform/end_child.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <ctime>

namespace tome {

namespace {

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
