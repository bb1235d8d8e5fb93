/*
 * Runs a program in a detached tmux session and lets a test type into it, resize it and read its
 * screen. Each request becomes one short-lived tmux process spawned by Run, which collects its
 * standard output and reaps it; the session is addressed by the socket and name that the
 * constructor sets first. tmux answers before the program has reacted, so the waiting methods poll
 * through WaitUntil. Colour captures come from a second server, started on demand at the
 * remembered size, which Resize keeps equal to the session's. The destructor stops both servers
 * before it removes the directory holding their sockets.
 */
#include "tests/e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace tome::e2e {

namespace {

constexpr int kPollMs = 50;

// The environment for tmux itself: ours without TMUX (so that tmux never
// takes us for a client of an outer session), in a UTF-8 locale.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> variables;
  for (char** v = environ; *v != nullptr; ++v) {
    std::string entry = *v;
    if (entry.rfind("TMUX=", 0) == 0 || entry.rfind("TMUX_PANE=", 0) == 0) continue;
    // LC_ALL outranks LANG and LC_CTYPE, so those two can stay; the old LC_ALL must go, or the
    // list would hold two entries and a lookup might find the wrong one.
    if (entry.rfind("LC_ALL=", 0) == 0) continue;
    variables.push_back(entry);
  }
  variables.push_back("LC_ALL=C.UTF-8");
  return variables;
}

// Runs a program without a shell and returns its standard output.
std::string Run(const std::vector<std::string>& argv, int* status = nullptr) {
  int pipeFds[2];
  // This return leaves *status untouched, so callers start it at -1, which WIFEXITED reads as not
  // exited.
  if (pipe(pipeFds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: the write end has to become standard output before
  // its original descriptor is closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Error messages are dropped, so a failed tmux command shows only in the status or as missing
  // output.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::vector<char*> args;
  // The pointers refer to strings owned by `argv` and `environment`; neither may change before the
  // spawn call has returned.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment = TmuxEnvironment();
  std::vector<char*> env;
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);

  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end must be closed before reading, or the loop below would never see the
  // end of the output.
  close(pipeFds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
  }
  close(pipeFds[0]);
  int waitStatus = -1;
  // Waiting comes after the pipe is drained: a child blocked on a full pipe would never exit.
  if (spawned == 0) waitpid(pid, &waitStatus, 0);
  if (status) *status = spawned == 0 ? waitStatus : -1;
  return output;
}

std::string UniqueName() {
  // The process id separates test programs running side by side, the counter the sessions within
  // one: process 4321 gets tome-e2e-4321-1, then tome-e2e-4321-2.
  static std::atomic<int> counter{0};
  return "tome-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

std::string ExitLine(int status) {
  // Has to match the echo in the constructor's holdOpen script, letter for letter.
  return "[exit " + std::to_string(status) + "]";
}

namespace {

// The fields of /proc/PID/stat after the command name; empty if there is none.
std::vector<std::string> ProcessStat(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold blanks or a ")", so the last one is
  // sought: "42 (a) b) S 1" yields "S", "1". A process that is gone gives an empty text and so no
  // fields.
  size_t end = text.rfind(')');
  std::vector<std::string> fields;
  if (end == std::string::npos) return fields;
  std::istringstream in(text.substr(end + 1));
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

bool ProcessEnded(int pid) {
  std::vector<std::string> fields = ProcessStat(pid);
  return fields.empty() || fields[0] == "Z" || fields[0] == "X";
}

long ProcessCpuTicks(int pid) {
  std::vector<std::string> fields = ProcessStat(pid);  // fields[0] is field 3, the state
  // An index here is the field's number less 3, so fields 14 and 15 are at 11 and 12 and at least
  // 13 entries are needed. -1 means the process could not be read.
  if (fields.size() < 13) return -1;
  return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());  // utime + stime
}

TmuxSession::TmuxSession(const std::vector<std::string>& argv, const SessionOptions& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tome-tmux-XXXXXX").string();
  // mkdtemp fills in the X's in place. On failure the paths stay empty and started_ false, and the
  // destructor has nothing to undo.
  if (mkdtemp(pattern.data()) == nullptr) return;
  directory_ = pattern;
  socket_ = directory_ + "/socket";
  name_ = UniqueName();
  columns_ = options.columns;
  rows_ = options.rows;
  std::string config = directory_ + "/tmux.conf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // tmux reads it. Without the status line the pane has every row asked for, and with no escape
  // time a lone Escape is passed on at once.
  std::ofstream(config) << "set-option -g remain-on-exit on\n"
                        << "set-option -g default-terminal " << options.term << "\n"
                        << "set-option -g status off\n"
                        << "set-option -g escape-time 0\n";

  std::vector<std::string> command = {"tmux",
                                      "-S",
                                      socket_,
                                      "-f",
                                      config,
                                      "new-session",
                                      "-d",
                                      "-s",
                                      name_,
                                      "-x",
                                      std::to_string(options.columns),
                                      "-y",
                                      std::to_string(options.rows)};
  if (!options.workingDirectory.empty()) {
    command.push_back("-c");
    command.push_back(options.workingDirectory);
  }
  // Through env, so the program gets exactly this TERM and tmux runs it
  // directly (a command of several words is not given to a shell).
  command.push_back("env");
  command.push_back("TERM=" + options.term);
  // These follow TERM and apply in order, so a later entry wins. The program otherwise inherits
  // LC_ALL=C.UTF-8 from TmuxEnvironment; a test wanting another locale has to override LC_ALL too.
  for (const auto& [name, value] : options.environment) command.push_back(name + "=" + value);
  if (options.holdOpen) {
    // The last "sh" is the script's $0, so "$@" is exactly `argv`, word for word. The pane's
    // process is now this shell and then sleep: State() reports its pid, and `exited` stays false
    // when the program ends, so tests wait for ExitLine instead of calling WaitForExit.
    for (const char* word : {"sh", "-c", "\"$@\"; echo \"[exit $?]\"; exec sleep 600", "sh"}) {
      command.push_back(word);
    }
  }
  for (const std::string& word : argv) command.push_back(word);
  int status = -1;
  Run(command, &status);
  // Says that tmux made the session, not that the program has drawn anything yet.
  started_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TmuxSession::~TmuxSession() {
  // The servers are reached through sockets in directory_, so both are stopped before it is
  // removed.
  if (!viewerSocket_.empty()) ViewerTmux({"kill-server"});
  if (!socket_.empty()) Run({"tmux", "-S", socket_, "kill-server"});
  if (!directory_.empty()) {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // would end the process from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string TmuxSession::Tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"tmux", "-S", socket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return Run(command);
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> command = {"send-keys", "-t", name_};
  command.insert(command.end(), keys.begin(), keys.end());
  Tmux(command);
}

void TmuxSession::SendText(const std::string& text) {
  // -l turns off key names: "Up" is typed as the letters U and p, where SendKeys would press the
  // arrow.
  Tmux({"send-keys", "-t", name_, "-l", text});
}

std::string TmuxSession::Capture() {
  return Tmux({"capture-pane", "-p", "-t", name_});
}

std::string TmuxSession::ViewerTmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"tmux", "-S", viewerSocket_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return Run(command);
}

// Starts the second server: one pane of this session's size, on a terminal
// type without bce, running a client attached to this session.
bool TmuxSession::StartViewer() {
  if (!viewerSocket_.empty()) return true;
  if (directory_.empty()) return false;
  const std::string config = directory_ + "/viewer.conf";
  std::ofstream(config) << "set-option -g default-terminal tmux-256color\n"
                        << "set-option -g status off\n"
                        << "set-option -g escape-time 0\n";
  viewerSocket_ = directory_ + "/viewer";
  std::vector<std::string> command = {"tmux",
                                      "-S",
                                      viewerSocket_,
                                      "-f",
                                      config,
                                      "new-session",
                                      "-d",
                                      "-s",
                                      "viewer",
                                      "-x",
                                      std::to_string(columns_),
                                      "-y",
                                      std::to_string(rows_)};
  // The client, run without a shell.
  for (const std::string& word :
       {std::string("env"), std::string("-u"), std::string("TMUX"), std::string("tmux"),
        std::string("-S"), socket_, std::string("attach-session"), std::string("-t"), name_}) {
    // The second server sets TMUX in its pane, and a client that finds it refuses to attach from
    // inside another session; hence the env -u.
    command.push_back(word);
  }
  int status = -1;
  Run(command, &status);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TmuxSession::CaptureWithEscapes() {
  if (!StartViewer()) return "";
  // -N: blanks at a row's end are kept, so their colours show too. The
  // client draws a moment after the session changes: the capture counts
  // once it shows the session's text and holds still.
  std::string escaped, previous;
  WaitUntil([&] {
    escaped = ViewerTmux({"capture-pane", "-p", "-e", "-N", "-t", "viewer"});
    // Two equal captures in a row are needed: with A, B, B the third one settles. The plain texts
    // are compared only then, which spares two tmux processes a round while the screen still
    // changes.
    const bool settled =
        escaped == previous && ViewerTmux({"capture-pane", "-p", "-t", "viewer"}) == Capture();
    previous = escaped;
    return settled;
  });
  // If nothing settled in time, this is the last capture taken.
  return escaped;
}

std::string TmuxSession::Row(int row) {
  // Each call takes a fresh capture, so two calls may see different screens; wait for the last
  // change before comparing several rows.
  std::istringstream lines(Capture());
  std::string line;
  for (int r = 1; std::getline(lines, line); ++r) {
    if (r == row) return line;
  }
  return "";
}

bool TmuxSession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The condition is tested before the clock, so it runs at least once, and a change during the
    // last sleep still counts. The wait can outlast the timeout by one sleep and one test.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) {
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeoutMs);
}

bool TmuxSession::WaitForExit(int timeoutMs) {
  return WaitUntil([&] { return State().exited; }, timeoutMs);
}

PaneState TmuxSession::State() {
  std::string out = Tmux({"display-message", "-p", "-t", name_,
                          "#{cursor_x},#{cursor_y},#{cursor_flag},#{alternate_on},#{pane_dead},"
                          "#{pane_dead_status},#{pane_pid}"});
  std::vector<std::string> fields;
  std::istringstream in(out);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  PaneState state;
  // A running program gives, say, "3,24,0,1,0,,4321": the empty exit status still counts as a
  // field, making seven. A failed command gives fewer, and the default state is returned.
  if (fields.size() != 7) return state;
  auto number = [](const std::string& text) { return std::atoi(text.c_str()); };
  state.cursorColumn = number(fields[0]) + 1;
  state.cursorRow = number(fields[1]) + 1;
  state.cursorVisible = number(fields[2]) != 0;
  state.alternateScreen = number(fields[3]) != 0;
  state.exited = number(fields[4]) != 0;
  // A program ended by a signal has no exit status here, so -1 stays.
  if (state.exited && !fields[5].empty()) state.exitStatus = number(fields[5]);
  state.pid = number(fields[6]);
  return state;
}

void TmuxSession::Resize(int columns, int rows) {
  // Kept for a second server started later, which takes its size from here.
  columns_ = columns;
  rows_ = rows;
  Tmux({"resize-window", "-t", name_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
  // With another size the client's text would differ from Capture(), and CaptureWithEscapes would
  // not settle.
  if (!viewerSocket_.empty()) {
    ViewerTmux({"resize-window", "-t", "viewer", "-x", std::to_string(columns), "-y",
                std::to_string(rows)});
  }
  // tmux resizes its screen at once but may hold back the terminal's own
  // size (and so the program's SIGWINCH): two resizes in quick succession
  // that end at the starting size leave the last one queued. Waiting for
  // the terminal to report each size keeps the program and tmux agreed.
  const std::string tty = Tmux({"display-message", "-p", "-t", name_, "#{pane_tty}"});
  const std::string path = tty.substr(0, tty.find('\n'));
  WaitUntil([&] {
    // O_NOCTTY keeps this from becoming the test's controlling terminal, O_CLOEXEC from leaking
    // into spawned programs.
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;  // the terminal is gone: nothing to wait for
    winsize size{};
    const bool read = ioctl(fd, TIOCGWINSZ, &size) == 0;
    close(fd);
    return !read || (size.ws_col == columns && size.ws_row == rows);
  });
}

void TmuxSession::Kill() {
  // Afterwards State() can only return its defaults, with `exited` false; take the pid beforehand
  // and ask ProcessEnded.
  Tmux({"kill-session", "-t", name_});
}

}  // namespace tome::e2e
