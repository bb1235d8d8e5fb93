// A program on a pseudo-terminal of its own, for tests that need what a
// terminal emulator hides: every byte the program sends, the terminal's
// modes (echo, canonical input) after it ends, and how it ended (its exit
// code, or the signal that ended it).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tome::e2e {

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::vector<std::pair<std::string, std::string>> environment;  // further variables
  std::vector<int> ignoredSignals;  // ignored when the program starts (as nohup does)
};

class PtySession {
 public:
  // Starts `argv` (without a shell) as the leader of a new session whose
  // controlling terminal is the pty's slave side, with core dumps off.
  explicit PtySession(const std::vector<std::string>& argv, const PtyOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Everything the program has sent so far (reads what is waiting first).
  const std::string& Output();
  // Polls (up to `timeoutMs`) until the output holds `text`.
  bool WaitForOutput(const std::string& text, int timeoutMs = 5000);
  // Types bytes at the terminal.
  void Type(const std::string& bytes);

  // Waits (up to `timeoutMs`) for the program to end; false if it did not.
  // Then `status` is its wait status (WIFEXITED, WTERMSIG ...).
  bool WaitForEnd(int timeoutMs = 5000);
  int status() const { return status_; }

  // The terminal's modes now, and as they were before the program started.
  termios Modes() const;
  const termios& modesAtStart() const { return modesAtStart_; }

 private:
  bool Pump(int timeoutMs);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  termios modesAtStart_{};
  std::string output_;
};

// What follows the last occurrence of `mark` in `output` ("" when absent).
std::string After(const std::string& output, const std::string& mark);

}  // namespace tome::e2e
