// A program running in a terminal of its own, for end-to-end tests: a
// detached tmux session on a private tmux server (its socket in a fresh
// temporary directory), so a test never touches the user's tmux.
//
// The pane stays after the program ends (remain-on-exit), so a test can
// still look at the screen, the exit status and the terminal's modes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tome::e2e {

struct SessionOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";  // TERM inside the terminal
  // Further environment for the program, such as {"NO_COLOR", "1"}.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string workingDirectory;  // empty: the test's own
  // After the program ends the terminal stays open, running a shell that
  // prints "[exit N]" (N the exit status) and waits: tmux hides the cursor
  // of a dead pane, so the terminal's modes can be checked only this way.
  bool holdOpen = false;
};

// What a held-open terminal shows once the program has ended with `status`.
std::string ExitLine(int status);

// The process has ended (it is gone, or a zombie nobody has reaped yet).
bool ProcessEnded(int pid);
// The processor time the process has used so far, in clock ticks.
long ProcessCpuTicks(int pid);

// The state of the pane's terminal.
struct PaneState {
  int cursorColumn = 0, cursorRow = 0;  // from 1
  bool cursorVisible = false;
  bool alternateScreen = false;
  bool exited = false;  // the program has ended
  int exitStatus = -1;  // its exit code once it has, if it exited normally
  int pid = 0;          // the program's process
};

class TmuxSession {
 public:
  // Starts `argv` (program and arguments, run without a shell) in a new
  // terminal of the given size.
  explicit TmuxSession(const std::vector<std::string>& argv, const SessionOptions& options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The session runs (tmux was found and started it).
  bool started() const { return started_; }

  // Keys by tmux name ("Escape", "Enter", "C-s", "F1", "M-c", "Up", "PPage").
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as it stands.
  void SendText(const std::string& text);

  // The screen as text, one line a row (trailing blanks dropped).
  std::string Capture();
  // The screen with the colours and attributes of every cell as SGR
  // sequences, the blanks at a row's end kept, once it shows the same text
  // as Capture(). tmux does not report the cells a program cleared (el,
  // ech) at all, whatever their background; so this is the screen as a
  // client of the session shows it on a terminal that cannot erase in
  // colour (no bce), where tmux writes every such cell out: the pane of a
  // second tmux server that runs the client.
  std::string CaptureWithEscapes();
  // One row of Capture(), from 1 (empty if there is no such row).
  std::string Row(int row);

  // Polls (up to `timeoutMs`) until the screen shows `text`; false if it never did.
  bool WaitForText(const std::string& text, int timeoutMs = 5000);
  // Polls until `done` is true; false if it never was.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  // Polls until the program has ended.
  bool WaitForExit(int timeoutMs = 5000);

  PaneState State();
  // Resizes the terminal and waits until its size reaches the program.
  void Resize(int columns, int rows);
  // Closes the terminal: the session goes, as when its window is closed.
  void Kill();

  // A tmux command on this session's server; its standard output.
  std::string Tmux(const std::vector<std::string>& arguments);

 private:
  std::string directory_;  // temporary directory of the socket and configuration
  std::string socket_;
  std::string name_;  // the session's name
  bool started_ = false;
  int columns_ = 0, rows_ = 0;
  // The second server whose pane shows this session through a client;
  // started by the first CaptureWithEscapes.
  std::string viewerSocket_;
  std::string ViewerTmux(const std::vector<std::string>& arguments);
  bool StartViewer();
};

}  // namespace tome::e2e
