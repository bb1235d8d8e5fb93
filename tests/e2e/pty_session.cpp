/*
 * Runs a program on the slave side of a pseudo-terminal and watches it from the master side. The
 * constructor opens the pair and forks; after that the methods share the master descriptor, the
 * process id and the collected output. Pump is the one place that reads the master, so output
 * grows only while Output, WaitForOutput or WaitForEnd is running. WaitForEnd also reaps the
 * child, and so tells the destructor whether a process is left to kill.
 */
#include "tests/e2e/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tome::e2e {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const PtyOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
  // Taken before the fork, so the program cannot have touched the modes yet.
  tcgetattr(slave, &modesAtStart_);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // Has to precede TIOCSCTTY: only a session leader without a controlling terminal can acquire
    // one.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave, fd);
    if (slave > STDERR_FILENO) close(slave);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The test process may ignore or block signals; the program starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    // Ignored signals stay ignored across execv. This loop must follow the reset above, which
    // would otherwise undo it.
    for (int s : options.ignoredSignals) signal(s, SIG_IGN);
    setenv("TERM", options.term.c_str(), 1);
    unsetenv("NO_COLOR");
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    execv(args[0], args.data());
    // _exit skips the atexit handlers and stdio buffers copied from the test process. A failed
    // execv thus shows as exit code 127, while started() is still true.
    _exit(127);
  }
  close(slave);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Reads what the pty has, waiting up to `timeoutMs` for the first byte.
bool PtySession::Pump(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  bool got = false;
  // Only the first poll waits; once something has arrived, the timeout of 0 just drains what is
  // already there.
  while (poll(&p, 1, got ? 0 : timeoutMs) > 0 && (p.revents & POLLIN)) {
    char buffer[16384];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<size_t>(n));
    got = true;
  }
  return got;
}

const std::string& PtySession::Output() {
  Pump(0);
  return output_;
}

bool PtySession::WaitForOutput(const std::string& text, int timeoutMs) {
  Clock::time_point start = Clock::now();
  for (;;) {
    // Searches everything since the start, so text that appeared earlier matches at once.
    if (output_.find(text) != std::string::npos) return true;
    int left = timeoutMs - MillisecondsSince(start);
    if (left <= 0) return false;
    Pump(std::min(left, 50));
  }
}

void PtySession::Type(const std::string& bytes) {
  if (master_ >= 0 && write(master_, bytes.data(), bytes.size()) < 0) {
    // The program is gone; the test sees that from its output and end.
  }
}

bool PtySession::WaitForEnd(int timeoutMs) {
  Clock::time_point start = Clock::now();
  while (!ended_ && pid_ > 0) {
    // Keep reading, so a program writing to a full pty never blocks.
    Pump(10);
    if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    if (!ended_ && MillisecondsSince(start) > timeoutMs) return false;
  }
  // Picks up bytes written between the last read and the end.
  Pump(0);
  return ended_;
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

std::string After(const std::string& output, const std::string& mark) {
  size_t at = output.rfind(mark);
  return at == std::string::npos ? "" : output.substr(at + mark.size());
}

}  // namespace tome::e2e
