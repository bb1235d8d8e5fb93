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

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/end_child.h"
#include "platform/process.h"
#include "platform/terminal_signals.h"

extern char** environ;

namespace tome {

namespace {

constexpr char kShell[] = "/bin/sh";
constexpr size_t kWriteAt = 4096;     // pending bytes that make Send write
constexpr size_t kWaitAbove = 65536;  // pending bytes that make Send wait
constexpr int kWaitStepMs = 20;       // between looks at a stalled destination
constexpr int kEndGraceMs = 1000;     // a cancelled command's time to end on SIGTERM
constexpr int kStopGraceMs = 3000;    // a stopped job's time to deliver the rest of its line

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

// Reaps the command; its wait status (0: it exited with 0).
int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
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
  RestoreOutput();
  if (fd_ >= 0) close(fd_);
}

// The device or file, for appending and without blocking. Under /dev only
// an existing device is taken (a missing port must not become a file there).
bool Printer::OpenDevice() {
  const bool underDev =
      std::filesystem::path(destination_.target).lexically_normal().string().starts_with("/dev/");
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  if (destination_.create && !underDev) flags |= O_CREAT;
  int fd;
  do {
    fd = open(destination_.target.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  if (underDev && (fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)))) {
    close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool Printer::IsTerminal() const {
  return !destination_.isCommand && fd_ >= 0 && isatty(fd_);
}

// A terminal line is switched to raw output for the job, so that CR LF and
// control bytes pass unchanged; RestoreOutput gives it its settings back.
void Printer::SetRawOutput() {
  if (!IsTerminal() || modesSaved_ || tcgetattr(fd_, &savedModes_) != 0) return;
  modesSaved_ = true;
  termios raw = savedModes_;
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(fd_, TCSANOW, &raw);
}

void Printer::RestoreOutput() {
  if (!modesSaved_) return;
  modesSaved_ = false;
  if (fd_ >= 0) tcsetattr(fd_, TCSADRAIN, &savedModes_);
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

void Printer::StartJob(StopCheck stop) {
  stop_ = std::move(stop);
  needsReset_ = abandoned_;
  stopRequested_ = abandoned_ = failed_ = false;
  // A device keeps the rest of a printer command the last job had begun:
  // it goes out first.
  sentBytes_ = pending_.size();
  writtenBytes_ = 0;
  commands_.clear();
  if (!pending_.empty()) commands_.emplace_back(0, sentBytes_);
  if (!destination_.isCommand) {
    SetRawOutput();
    return;
  }
  pending_.clear();
  commands_.clear();
  sentBytes_ = 0;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  {
    EndingSignalsHeld held;  // registered before a signal can end the viewer
    command_ = SpawnCommand(destination_.target, ends[0]);
    // A signal that ends the viewer ends the command too.
    if (command_ > 0) EndChildAtEnd(command_, ChildKind::CommandGroup);
  }
  close(ends[0]);
  if (command_ < 0) {
    close(ends[1]);
    return;
  }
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
  writtenBytes_ += done;
  while (!commands_.empty() && commands_.front().second <= writtenBytes_) commands_.pop_front();
  if (result != 0) failed_ = true;
  return result;
}

// Waits, asking the stop check between steps, until at most `limit` bytes
// are pending, or the job is to stop.
int Printer::WaitForRoom(size_t limit) {
  int result = 0;
  while (pending_.size() > limit && !stopRequested_) {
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
    if (stop_ && stop_()) stopRequested_ = true;
  }
  return result;
}

int Printer::Send(std::string_view bytes) {
  if (abandoned_) return EIO;
  if (fd_ < 0) {
    failed_ = true;
    return destination_.isCommand ? EPIPE : EBADF;
  }
  if (bytes.size() > 1 && bytes[0] == '\x1b') {
    commands_.emplace_back(sentBytes_, sentBytes_ + bytes.size());
  }
  sentBytes_ += bytes.size();
  pending_.append(bytes);
  // A job that is to stop only gathers the rest of its line.
  if (pending_.size() < kWriteAt || stopRequested_) return 0;
  bool progress;
  const int result = WriteSome(progress);
  const int waited = WaitForRoom(kWaitAbove);
  return result != 0 ? result : waited;
}

int Printer::Flush() {
  if (abandoned_) return EIO;
  return WaitForRoom(0);
}

// A stopped job: what is left goes out if the destination takes it within
// the grace time; else it is dropped, but for the rest of a printer command
// that has begun to go out, which the next job sends first.
void Printer::DeliverOrCut() {
  for (int waited = 0; !pending_.empty() && waited < kStopGraceMs; waited += kWaitStepMs) {
    bool progress;
    WriteSome(progress);
    if (!pending_.empty() && !progress) SleepMs(kWaitStepMs);
  }
  if (pending_.empty()) return;
  size_t keep = 0;
  if (!commands_.empty() && commands_.front().first < writtenBytes_)
    keep = static_cast<size_t>(commands_.front().second - writtenBytes_);
  pending_.resize(std::min(keep, pending_.size()));
  Abandon();
}

int Printer::EndJob() {
  int result = abandoned_ ? 0 : Flush();
  if (!abandoned_ && stopRequested_) DeliverOrCut();
  if (destination_.isCommand && command_ > 0) {
    WaitUntilRead();
    CloseCommandInput();
    WaitForCommand();
  }
  if (destination_.isCommand) pending_.clear();
  RestoreOutput();
  stop_ = nullptr;
  return result;
}

// Ends the job early: a command is ended (its unsent bytes go with it).
void Printer::Abandon() {
  abandoned_ = true;
  if (destination_.isCommand && command_ > 0) {
    pending_.clear();
    CloseCommandInput();
    EndCommand();
  }
}

// Waits until the command has read every byte of the job from its pipe: one
// that ends before (head -c) has not had the whole job, though every write
// went well. The stop check can end the wait.
void Printer::WaitUntilRead() {
  for (;;) {
    int unread = 0;
    if (fd_ < 0 || ioctl(fd_, FIONREAD, &unread) != 0 || unread == 0) return;
    if (CommandEnded(command_)) {
      failed_ = true;
      return;
    }
    SleepMs(kWaitStepMs);
    if (stop_ && stop_()) {
      stopRequested_ = true;
      Abandon();
      return;
    }
  }
}

void Printer::CloseCommandInput() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// Waits for the command to end, which a failure of its own counts as a
// failure of the job; the stop check can end it sooner.
void Printer::WaitForCommand() {
  while (command_ > 0 && !CommandEnded(command_)) {
    SleepMs(kWaitStepMs);
    if (stop_ && stop_()) {
      stopRequested_ = true;
      Abandon();
      return;
    }
  }
  if (command_ > 0 && Reap(command_) != 0) failed_ = true;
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
