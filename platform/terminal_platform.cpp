#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/process.h"

namespace tome {

namespace {

// What the signal handlers need. A handler can reach nothing but globals,
// so this one record holds the terminal's modes and the bytes that give it
// back, kept up to date by the platform while it owns the terminal.
struct SignalContext {
  volatile sig_atomic_t active = 0;     // the terminal is in our modes
  volatile sig_atomic_t resized = 0;    // SIGWINCH came
  volatile sig_atomic_t continued = 0;  // SIGCONT came: the terminal may show anything
  int wakeRead = -1, wakeWrite = -1;    // self-pipe that ends a wait for input
  termios normalMode{}, rawMode{};
  char leave[512] = {};
  size_t leaveLength = 0;
  char enter[512] = {};
  size_t enterLength = 0;
};
SignalContext gContext;

// The signals we handle, and the dispositions found for them at start.
constexpr int kHandledSignals[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGINT, SIGQUIT,
                                   SIGHUP,   SIGABRT, SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];
struct sigaction gFoundActions[kSignalCount];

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

// Copies bytes into a buffer of the signal context, cut to its size.
void CopyBytes(const std::string& from, char (&to)[512], size_t& length) {
  length = std::min(from.size(), sizeof to);
  std::memcpy(to, from.data(), length);
}

// Gives the terminal back at once; safe in a signal handler.
void RestoreTerminalNow() {
  if (!gContext.active) return;
  gContext.active = 0;
  WriteQuietly(gContext.leave, gContext.leaveLength);
  tcsetattr(STDIN_FILENO, TCSANOW, &gContext.normalMode);
}

// Ends a wait for input (WaitForInput polls the self-pipe).
void Wake() {
  char byte = 0;
  if (gContext.wakeWrite >= 0 && write(gContext.wakeWrite, &byte, 1) < 0) {
    // The pipe is full: a wake-up is already waiting.
  }
}

void OnResize(int) {
  int saved = errno;
  gContext.resized = 1;
  Wake();
  errno = saved;
}

void OnContinue(int) {
  int saved = errno;
  gContext.continued = 1;
  Wake();
  errno = saved;
}

// Stop (kill -TSTP): give the terminal back, stop, and take it again when
// continued.
void OnStop(int) {
  int saved = errno;
  bool wasActive = gContext.active;
  RestoreTerminalNow();
  raise(SIGSTOP);
  if (wasActive) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &gContext.rawMode);
    WriteQuietly(gContext.enter, gContext.enterLength);
    gContext.active = 1;
  }
  gContext.continued = 1;
  Wake();
  errno = saved;
}

// A signal that ends the program: give the terminal back, then let the
// signal do what it would have done.
void OnEndSignal(int signalNumber) {
  RemoveFileAtEndNow();
  RestoreTerminalNow();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Puts our handlers in place, remembering the dispositions found.
void InstallHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    int number = kHandledSignals[i];
    struct sigaction ours {};
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    if (number == SIGWINCH) {
      ours.sa_handler = OnResize;
    } else if (number == SIGCONT) {
      ours.sa_handler = OnContinue;
    } else if (number == SIGTSTP) {
      ours.sa_handler = OnStop;
    } else {
      ours.sa_handler = OnEndSignal;
    }
    sigaction(number, nullptr, &gFoundActions[i]);
    // A signal ignored at start (nohup, no job control) stays ignored.
    if (gFoundActions[i].sa_handler == SIG_IGN && number != SIGWINCH && number != SIGCONT) {
      continue;
    }
    sigaction(number, &ours, nullptr);
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kHandledSignals[i], &gFoundActions[i], nullptr);
}

int64_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The message for a terminal call that failed, from errno.
std::string CannotUseTerminal() {
  return std::string("cannot use the terminal: ") + std::strerror(errno);
}

// The screen's rows for a terminal of `rows` rows: all of them, 24 to 50.
int ModeRowsFor(int rows) {
  return std::clamp(rows, kMinScreenRows, kMaxScreenRows);
}

// Whether two screens look the same: rows, cursor, blinking and cells.
bool SameScreen(const ScreenMemory& a, const ScreenMemory& b) {
  return a.rows == b.rows && a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow &&
         a.cursorStart == b.cursorStart && a.cursorEnd == b.cursorEnd &&
         a.cursorHidden == b.cursorHidden && a.blink == b.blink &&
         std::memcmp(a.bytes.data(), b.bytes.data(), static_cast<size_t>(a.rows) * kRowBytes) == 0;
}

}  // namespace

std::unique_ptr<TerminalPlatform> TerminalPlatform::Open(std::string& error) {
  const char* term = std::getenv("TERM");
  std::optional<TerminalCaps> caps = LoadTerminalCaps(term ? term : "", error);
  if (!caps) return nullptr;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* noColour = std::getenv("NO_COLOR");
  ColourModel model = ColourModelFor(caps->colours, noColour != nullptr && *noColour != '\0');
  std::unique_ptr<TerminalPlatform> platform(new TerminalPlatform(std::move(*caps), model));
  if (!platform->TakeTerminal(error)) return nullptr;
  platform->resizeToReport_ = false;  // the first size is the start-up mode's, not a change
  return platform;
}

TerminalPlatform::TerminalPlatform(TerminalCaps caps, ColourModel model)
    : caps_(std::move(caps)),
      bios_(VgaProfile(model == ColourModel::Monochrome), screen_),
      flush_(caps_, model),
      decoder_(caps_.keys) {
  std::string exit = caps_.exitAttributeMode;
  if (!caps_.cursorStyle.empty()) exit += caps_.resetCursorStyle;
  exit += caps_.cursorNormal.empty() ? caps_.cursorVisible : caps_.cursorNormal;
  exit += caps_.keypadLocal;
  // Without an alternate screen, the program's screen is cleared away.
  exit += caps_.exitCaMode.empty() ? caps_.clearScreen : caps_.exitCaMode;
  leaveBytes_ = exit;
  enterBytes_ = caps_.enterCaMode + caps_.keypadXmit;
}

TerminalPlatform::~TerminalPlatform() {
  GiveBackTerminal();
  PrintKeptLines();
}

// Raw mode, alternate screen (unless `enterScreen` is false), keypad mode
// and our signal handlers. The normal modes are those found the first time:
// a program run meanwhile may have left the terminal in any mode.
bool TerminalPlatform::TakeTerminal(std::string& error, bool enterScreen) {
  if (!normalModeKnown_) {
    if (tcgetattr(STDIN_FILENO, &normalMode_) != 0) {
      error = CannotUseTerminal();
      return false;
    }
    normalModeKnown_ = true;
  }
  termios raw = normalMode_;
  raw.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  if (gContext.wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
      error = CannotUseTerminal();
      return false;
    }
    gContext.wakeRead = fds[0];
    gContext.wakeWrite = fds[1];
    std::atexit(RestoreTerminalNow);
  }
  gContext.normalMode = normalMode_;
  gContext.rawMode = raw;
  CopyBytes(leaveBytes_, gContext.leave, gContext.leaveLength);
  CopyBytes(enterBytes_, gContext.enter, gContext.enterLength);
  InstallHandlers();

  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) {
    error = CannotUseTerminal();
    RestoreHandlers();
    return false;
  }
  active_ = true;
  gContext.active = 1;
  const std::string& enter = enterScreen ? enterBytes_ : caps_.keypadXmit;
  WriteQuietly(enter.data(), enter.size());
  state_ = TerminalState{};
  repaint_ = true;
  CheckSize(false);
  return true;
}

void TerminalPlatform::GiveBackTerminal() {
  if (!active_) return;
  active_ = false;
  RestoreTerminalNow();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &normalMode_);
  RestoreHandlers();
}

// Writes the lines kept for the normal screen, as UTF-8.
void TerminalPlatform::PrintKeptLines() {
  for (const std::string& line : keptLines_) {
    std::string text = Cp437StringToUtf8(line) + "\n";
    WriteQuietly(text.data(), text.size());
  }
  keptLines_.clear();
}

void TerminalPlatform::ReleaseTerminal() {
  if (!active_) return;
  GiveBackTerminal();
  // The normal screen, cleared, shows screen memory (unless the terminal is
  // too small for it), and the program starts writing where its cursor
  // stands, in the terminal's own attributes.
  TerminalState fresh;
  std::string out = caps_.clearScreen;
  if (!tooSmall_) flush_.Repaint(screen_, fresh, out);
  out += caps_.exitAttributeMode;
  WriteQuietly(out.data(), out.size());
  shown_ = screen_;
  lentScreen_ = screen_;
  lent_ = true;
}

void TerminalPlatform::ReclaimTerminal() {
  if (active_) return;
  std::string error;
  int rows = screen_.rows;
  if (!TakeTerminal(error, false)) TerminalGone();
  // The program may have left any attributes, cursor and character set:
  // nothing about the terminal is known but what it shows, and that only
  // while the size stayed the same.
  Send(caps_.exitAttributeMode);
  state_ = TerminalState{};
  repaint_ = screen_.rows != rows;
}

void TerminalPlatform::ShowOwnScreen() {
  if (!lent_ || !active_) return;
  lent_ = false;
  // What was drawn over the program's screen (the return prompt) is erased
  // from its first row on, so that the normal screen keeps only the
  // program's output and the shell's next line starts there.
  int rows = std::min(shown_.rows, lentScreen_.rows);
  for (int row = 0; row < rows; ++row) {
    const uint8_t* now = shown_.bytes.data() + row * kRowBytes;
    if (std::memcmp(now, lentScreen_.bytes.data() + row * kRowBytes, kRowBytes) != 0) {
      std::string out = caps_.exitAttributeMode;
      caps_.cursorAddress.Append(out, row, 0);
      Send(out + caps_.clearToEndOfScreen);
      break;
    }
  }
  Send(caps_.enterCaMode);
  state_ = TerminalState{};
  repaint_ = true;
}

[[noreturn]] void TerminalPlatform::EndProgram(int exitCode) {
  GiveBackTerminal();
  PrintKeptLines();
  std::exit(exitCode);
}

// The terminal was closed (or can no longer be read or written): nothing
// can be shown or asked any more, so the program ends as on SIGHUP.
[[noreturn]] void TerminalPlatform::TerminalGone() {
  RemoveFileAtEndNow();
  RestoreTerminalNow();
  active_ = false;
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

// Reads the terminal's size; from it the text mode's rows and whether the
// screen fits. With `reportResize` (SIGWINCH) ReadKey reports the resize.
void TerminalPlatform::CheckSize(bool reportResize) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminalRows_ = size.ws_row;
    terminalColumns_ = size.ws_col;
  }
  tooSmall_ = terminalRows_ < kMinScreenRows || terminalColumns_ < kScreenColumns;
  noticeShown_ = false;
  int rows = ModeRowsFor(terminalRows_);
  bios_.profile.fontRows = rows;
  if (screen_.rows != rows) reportResize = true;
  screen_.rows = rows;
  repaint_ = true;
  if (reportResize) resizeToReport_ = true;
}

// Replaces the screen with the notice that the terminal is too small.
void TerminalPlatform::ShowSizeNotice() {
  std::string out = caps_.exitAttributeMode + caps_.clearScreen;
  const std::string lines[] = {
      "Terminal too small",
      "Tome needs 80x24,",
      "this one is " + std::to_string(terminalColumns_) + "x" + std::to_string(terminalRows_) + ".",
  };
  for (int i = 0; i < 3; ++i) {
    caps_.cursorAddress.Append(out, i, 0);
    out += lines[i];
  }
  out += caps_.cursorInvisible;
  state_ = TerminalState{};
  noticeShown_ = true;
  Send(out);
}

void TerminalPlatform::Present() {
  if (!active_) return;
  if (gContext.continued) {
    gContext.continued = 0;
    state_ = TerminalState{};
    CheckSize(false);
  }
  if (gContext.resized) {
    gContext.resized = 0;
    CheckSize(true);
  }
  if (tooSmall_) {
    if (!noticeShown_) ShowSizeNotice();
    return;
  }
  if (!repaint_ && SameScreen(shown_, screen_)) return;
  std::string out;
  out.reserve(repaint_ ? 32768 : 1024);
  if (repaint_) {
    flush_.Repaint(screen_, state_, out);
  } else {
    flush_.Flush(shown_, screen_, state_, out);
  }
  repaint_ = false;
  shown_ = screen_;
  Send(out);
}

// Writes all the bytes to the terminal, waiting while it is busy; a
// terminal that is gone ends the program.
void TerminalPlatform::Send(const std::string& bytes) {
  const char* next = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, next, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out = {STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    if (n <= 0) TerminalGone();
    next += n;
    left -= static_cast<size_t>(n);
  }
}

// Waits up to `timeoutMs` (-1: for ever) for bytes from the terminal or a
// signal, feeds what arrives to the key decoder and tells it the time that
// passed. Keys typed while the size notice is shown are dropped.
void TerminalPlatform::WaitForInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gContext.wakeRead, POLLIN, 0}};
  int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    char drain[64];
    while (read(gContext.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  bool gotBytes = false;
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    uint8_t bytes[256];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) TerminalGone();
    for (ssize_t i = 0; i < n; ++i) decoder_.Add(bytes[i]);
    gotBytes = n > 0;
  } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    TerminalGone();
  }
  int64_t now = NowMs();
  if (!gotBytes && decoder_.Waiting()) {
    decoder_.Timeout(static_cast<int>(std::min<int64_t>(now - lastTickMs_, 1000)));
  }
  lastTickMs_ = now;
  if (tooSmall_) {
    while (decoder_.Next()) {
    }
  }
}

bool TerminalPlatform::KeyAvailable() {
  Present();
  if (!resizeToReport_ && !decoder_.HasKey()) WaitForInput(0);
  return resizeToReport_ || decoder_.HasKey();
}

BiosKey TerminalPlatform::ReadKey() {
  for (;;) {
    Present();
    if (resizeToReport_) {
      resizeToReport_ = false;
      return BiosKey{0, kResizeScan};
    }
    if (std::optional<BiosKey> key = decoder_.Next()) return *key;
    WaitForInput(decoder_.Waiting() ? std::max(1, decoder_.MillisecondsLeft()) : -1);
  }
}

void TerminalPlatform::Bell() {
  if (active_) Send(caps_.ringBell);
}

Date TerminalPlatform::Today() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void TerminalPlatform::Pause(int milliseconds) {
  Present();
  int64_t end = NowMs() + std::max(0, milliseconds);
  for (int64_t now = NowMs(); now < end; now = NowMs()) {
    poll(nullptr, 0, static_cast<int>(end - now));
  }
}

}  // namespace tome
