#include "platform/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/process.h"

extern char** environ;

namespace tome {

namespace {

constexpr char kShell[] = "/bin/sh";
constexpr size_t kWriteAt = 4096;     // pending bytes that make Send write
constexpr size_t kWaitAbove = 65536;  // pending bytes that make Send wait
constexpr int kWaitStepMs = 20;       // between looks at a stalled destination
constexpr int kEndGraceMs = 1000;     // a cancelled command's time to end on SIGTERM

void SleepMs(int ms) {
  poll(nullptr, 0, ms);
}

// write() with SIGPIPE held off, so that a reader that went away shows as
// EPIPE instead of ending the viewer. A SIGPIPE this write raised is taken
// off the pending set before the old mask comes back.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipeOnly, oldMask, pending;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeOnly, &oldMask);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE);
  ssize_t n;
  do {
    n = write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  if (n < 0 && error == EPIPE && !wasPending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  errno = error;
  return n;
}

// Starts `/bin/sh -c command` reading from `input`, its output going to
// /dev/null, in a process group of its own with default signal handling.
// Returns its pid, or -1.
pid_t SpawnCommand(const std::string& command, int input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, noneBlocked;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string shellName = "sh", dashC = "-c", commandText = command;
  char* argv[] = {shellName.data(), dashC.data(), commandText.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, kShell, &actions, &attributes, argv, environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The command has ended; it stays unreaped (so its process group cannot be
// reused) until waitpid.
bool CommandEnded(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno != EINTR;  // no such child any more: nothing to wait for
  }
  return info.si_pid == pid;
}

void Reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

PrinterDestination ParsePrinterSetting(const char* value) {
  PrinterDestination d;
  if (value == nullptr || *value == '\0') {
    d.target = kDefaultPrinterDevice;
    d.create = false;
  } else if (value[0] == '|') {
    d.isCommand = true;
    d.target = value + 1;
  } else {
    d.target = value;
  }
  return d;
}

uint8_t BiosPrinterStatus(int portStatus) {
  return static_cast<uint8_t>((portStatus ^ LP_PERRORP) & 0xFF);
}

bool StatusSaysReady(uint8_t biosStatus) {
  return (biosStatus & 0xB8) == 0x90;
}

Printer::Printer(PrinterDestination destination) : destination_(std::move(destination)) {
  if (!destination_.isCommand) OpenDevice();
}

std::unique_ptr<Printer> Printer::FromEnvironment() {
  return std::make_unique<Printer>(ParsePrinterSetting(std::getenv("TOME_PRINTER")));
}

Printer::~Printer() {
  if (destination_.isCommand && command_ > 0) {
    CloseCommandInput();
    EndCommand();
  }
  if (fd_ >= 0) close(fd_);
}

// The device or file, for appending and without blocking; a terminal line
// is switched to raw output so that CR LF and control bytes pass unchanged.
bool Printer::OpenDevice() {
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (destination_.create) flags |= O_CREAT;
  int fd;
  do {
    fd = open(destination_.target.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  if (isatty(fd)) {
    termios modes;
    if (tcgetattr(fd, &modes) == 0) {
      modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(fd, TCSANOW, &modes);
    }
  }
  fd_ = fd;
  return true;
}

bool Printer::Ready() {
  if (destination_.isCommand) {
    return !destination_.target.empty() && access(kShell, X_OK) == 0;
  }
  if (fd_ < 0 && !OpenDevice()) return false;
  struct stat st;
  if (fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode)) {
    int status = 0;
    // A device without the parallel-port status (not a printer port) is
    // ready as a file is.
    if (ioctl(fd_, LPGETSTATUS, &status) == 0) return StatusSaysReady(BiosPrinterStatus(status));
  }
  return true;
}

void Printer::StartJob(CancelCheck cancel) {
  cancel_ = std::move(cancel);
  pending_.clear();
  abandoned_ = false;
  if (!destination_.isCommand) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  command_ = SpawnCommand(destination_.target, ends[0]);
  close(ends[0]);
  if (command_ < 0) {
    close(ends[1]);
    return;
  }
  EndChildAtEnd(command_, ChildKind::CommandGroup);  // a signal that ends the viewer ends it too
  fd_ = ends[1];
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

// Writes pending bytes until the destination takes no more. A failed write
// drops the bytes it carried; the result is 0 or that write's error.
int Printer::WriteSome(bool& progress) {
  progress = false;
  size_t done = 0;
  int result = 0;
  while (done < pending_.size()) {
    if (fd_ < 0) {
      result = EBADF;
      done = pending_.size();
      break;
    }
    ssize_t n = WriteWithoutSigpipe(fd_, pending_.data() + done, pending_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      progress = true;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      result = n < 0 ? errno : EIO;
      done = pending_.size();
      progress = true;
    }
  }
  pending_.erase(0, done);
  return result;
}

// Asks the cancel check; a yes abandons the job.
bool Printer::AskCancel() {
  if (!cancel_ || !cancel_()) return false;
  Abandon();
  return true;
}

// Waits, asking the cancel check between steps, until at most `limit` bytes
// are pending.
int Printer::WaitForRoom(size_t limit) {
  int result = 0;
  while (pending_.size() > limit) {
    bool progress;
    int r = WriteSome(progress);
    if (r != 0) result = r;
    if (pending_.size() <= limit) break;
    if (!progress) {
      pollfd p{fd_, POLLOUT, 0};
      // A device that says it has room and then takes nothing (the lp
      // driver has no poll) is given a short rest instead.
      if (poll(&p, 1, kWaitStepMs) > 0) SleepMs(kWaitStepMs);
    }
    if (AskCancel()) return result;
  }
  return result;
}

int Printer::Send(std::string_view bytes) {
  if (abandoned_) return EIO;
  if (fd_ < 0) return destination_.isCommand ? EPIPE : EBADF;
  pending_.append(bytes);
  if (pending_.size() < kWriteAt) return 0;
  bool progress;
  const int result = WriteSome(progress);
  const int waited = WaitForRoom(kWaitAbove);
  return result != 0 ? result : waited;
}

int Printer::Flush() {
  if (abandoned_) return EIO;
  return WaitForRoom(0);
}

int Printer::EndJob() {
  int result = abandoned_ ? 0 : Flush();
  if (destination_.isCommand && command_ > 0) {
    CloseCommandInput();
    WaitForCommand();
  }
  pending_.clear();
  cancel_ = nullptr;
  return result;
}

// Drops the job's unsent bytes and ends its command.
void Printer::Abandon() {
  abandoned_ = true;
  pending_.clear();
  if (destination_.isCommand && command_ > 0) {
    CloseCommandInput();
    EndCommand();
  }
}

void Printer::CloseCommandInput() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// Waits for the command to end; the cancel check can end it sooner.
void Printer::WaitForCommand() {
  while (command_ > 0 && !CommandEnded(command_)) {
    SleepMs(kWaitStepMs);
    if (AskCancel()) return;
  }
  if (command_ > 0) Reap(command_);
  ForgetChildAtEnd();
  command_ = -1;
}

// Ends the command's process group: SIGTERM, a moment's grace, then SIGKILL
// for whatever is left, and reaps the command.
void Printer::EndCommand() {
  if (command_ <= 0) return;
  killpg(command_, SIGTERM);
  for (int waited = 0; waited < kEndGraceMs && !CommandEnded(command_); waited += 10) SleepMs(10);
  killpg(command_, SIGKILL);
  Reap(command_);
  ForgetChildAtEnd();
  command_ = -1;
}

}  // namespace tome
