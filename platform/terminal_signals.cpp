#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/end_child.h"
#include "platform/end_removal.h"

namespace tome {

namespace {

constexpr size_t kBytesMax = 512;

// The handlers' record. `active`: the terminal is in the program's modes;
// `reclaim`: it was given back for a stop and is to be taken again.
struct SignalContext {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t reclaim = 0;
  volatile sig_atomic_t styleChanged = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  int wakeRead = -1, wakeWrite = -1;
  termios normalMode{}, rawMode{};
  char leave[kBytesMax] = {};
  size_t leaveLength = 0;
  char enter[kBytesMax] = {};
  size_t enterLength = 0;
  char keypadXmit[kBytesMax] = {};
  size_t keypadXmitLength = 0;
  char resetStyle[kBytesMax] = {};
  size_t resetStyleLength = 0;
  char resetRegion[kBytesMax] = {};
  size_t resetRegionLength = 0;
  struct sigaction found[NSIG] = {};  // dispositions found at start
  bool foundKnown = false;            // ... have been read
  bool installed[NSIG] = {};          // ours is in place for this signal
};
SignalContext gContext;

// The signals whose default action ends the program, besides SIGKILL (which
// cannot be caught) and the real-time signals.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

bool Handled(int number) {
  return number == SIGWINCH || number == SIGCONT || number == SIGTSTP || EndsTheProgram(number);
}

// Writes to standard output, giving up silently; safe in a signal handler.
void WriteQuietly(const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void CopyBytes(const std::string& from, char (&to)[kBytesMax], size_t& length) {
  length = std::min(from.size(), sizeof to);
  std::memcpy(to, from.data(), length);
}

// Ends a wait for input (the platform polls the pipe).
void Wake() {
  char byte = 0;
  if (gContext.wakeWrite >= 0 && write(gContext.wakeWrite, &byte, 1) < 0) {
    // The pipe is full: a wake-up is already waiting.
  }
}

// Takes the terminal again after a stop, if the program is in the
// foreground now (setting the modes from the background would stop it
// again). Called with the handled signals blocked or from a handler.
void ReclaimIfForeground() {
  if (!gContext.reclaim || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
  gContext.reclaim = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gContext.rawMode);
  WriteQuietly(gContext.enter, gContext.enterLength);
  gContext.active = 1;
}

// A disposition that runs `handler` (or SIG_DFL), restarting interrupted calls.
struct sigaction ActionOf(void (*handler)(int)) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = handler;
  return action;
}

void SetDisposition(int number, void (*handler)(int)) {
  struct sigaction action = ActionOf(handler);
  sigaction(number, &action, nullptr);
}

void Unblock(int number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void OnResize(int) {
  int saved = errno;
  gContext.resized = 1;
  Wake();
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  ReclaimIfForeground();
  gContext.continued = 1;
  Wake();
  errno = saved;
}

// A stop: give the terminal back, stop as SIGTSTP does by default, and
// take the terminal again when continued.
void OnStop(int number) {
  int saved = errno;
  gContext.reclaim = gContext.active;
  GiveTerminalBackNow();
  SetDisposition(number, SIG_DFL);
  Unblock(number);
  raise(number);  // stops here until SIGCONT
  // (Where no shell can continue the program, the kernel drops the stop.)
  SetDisposition(number, OnStop);
  ReclaimIfForeground();
  gContext.continued = 1;
  Wake();
  errno = saved;
}

void OnEndSignal(int number) {
  EndAsSignal(number);
}

void (*HandlerFor(int number))(int) {
  if (number == SIGWINCH) return OnResize;
  if (number == SIGCONT) return OnContinue;
  if (number == SIGTSTP) return OnStop;
  return OnEndSignal;
}

// Blocks every handled signal while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int number = 1; number < NSIG; ++number) {
      if (Handled(number)) sigaddset(&set, number);
    }
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

void GiveBackAtExit() {
  GiveTerminalBackNow();
}

}  // namespace

bool EndsTheProgram(int number) {
  if (number >= SIGRTMIN && number <= SIGRTMAX) return true;
  return std::find(std::begin(kEndingSignals), std::end(kEndingSignals), number) !=
         std::end(kEndingSignals);
}

bool OpenSignalWakeUp() {
  if (gContext.wakeRead >= 0) return true;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  gContext.wakeRead = fds[0];
  gContext.wakeWrite = fds[1];
  std::atexit(GiveBackAtExit);
  return true;
}

int WakeUpDescriptor() {
  return gContext.wakeRead;
}

void DrainWakeUp() {
  char drain[64];
  while (read(gContext.wakeRead, drain, sizeof drain) > 0) {
  }
}

void PrepareHandover(const TerminalHandover& handover) {
  SignalsHeld held;
  gContext.normalMode = handover.normalMode;
  gContext.rawMode = handover.rawMode;
  CopyBytes(handover.leave, gContext.leave, gContext.leaveLength);
  CopyBytes(handover.enter, gContext.enter, gContext.enterLength);
  CopyBytes(handover.keypadXmit, gContext.keypadXmit, gContext.keypadXmitLength);
  CopyBytes(handover.resetCursorStyle, gContext.resetStyle, gContext.resetStyleLength);
}

void InstallSignalHandlers() {
  SignalsHeld held;  // a signal ignored at start must not meet our handler
  for (int number = 1; number < NSIG; ++number) {
    if (!Handled(number) || gContext.installed[number]) continue;
    struct sigaction ours = ActionOf(HandlerFor(number));
    // The dispositions found the first time count (a program run meanwhile
    // changes none); ours goes in at once, found in the same call.
    if (!gContext.foundKnown && sigaction(number, &ours, &gContext.found[number]) != 0) continue;
    // A signal ignored at start (nohup, no job control) stays ignored.
    bool ignored = gContext.found[number].sa_handler == SIG_IGN;
    if (ignored && number != SIGWINCH && number != SIGCONT) {
      if (!gContext.foundKnown) sigaction(number, &gContext.found[number], nullptr);
      continue;
    }
    if (gContext.foundKnown) sigaction(number, &ours, nullptr);
    gContext.installed[number] = true;
  }
  gContext.foundKnown = true;
}

void RestoreSignalHandlers() {
  for (int number = 1; number < NSIG; ++number) {
    if (!gContext.installed[number]) continue;
    sigaction(number, &gContext.found[number], nullptr);
    gContext.installed[number] = false;
  }
}

bool TakeTerminalNow(bool enterScreen) {
  SignalsHeld held;
  gContext.reclaim = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &gContext.rawMode) != 0) return false;
  gContext.active = 1;
  if (enterScreen) {
    WriteQuietly(gContext.enter, gContext.enterLength);
  } else {
    WriteQuietly(gContext.keypadXmit, gContext.keypadXmitLength);
  }
  return true;
}

[[noreturn]] void EndAsSignal(int number) {
  EndChildAtEndNow(number);
  RemoveFileAtEndNow();
  GiveTerminalBackNow();
  SetDisposition(number, SIG_DFL);
  Unblock(number);
  raise(number);
  _exit(128 + number);
}

void GiveTerminalBackNow() {
  if (!gContext.active) return;
  gContext.active = 0;
  if (gContext.styleChanged) WriteQuietly(gContext.resetStyle, gContext.resetStyleLength);
  gContext.styleChanged = 0;
  WriteQuietly(gContext.resetRegion, gContext.resetRegionLength);
  gContext.resetRegionLength = 0;
  WriteQuietly(gContext.leave, gContext.leaveLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &gContext.normalMode);
}

bool HoldsTerminal() {
  if (!gContext.reclaim) return gContext.active;
  SignalsHeld held;
  ReclaimIfForeground();
  return gContext.active;
}

void NoteCursorStyleChanged() {
  gContext.styleChanged = 1;
}

void NoteScrollRegion(const std::string& reset) {
  SignalsHeld held;
  CopyBytes(reset, gContext.resetRegion, gContext.resetRegionLength);
}

bool TakeResized() {
  bool resized = gContext.resized;
  gContext.resized = 0;
  return resized;
}

bool TakeContinued() {
  bool continued = gContext.continued;
  gContext.continued = 0;
  return continued;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number < NSIG; ++number)
    if (EndsTheProgram(number)) sigaddset(&set, number);
  sigprocmask(SIG_BLOCK, &set, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace tome
