#include "platform/terminal_platform.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cp437.h"
#include "platform/terminal_signals.h"

namespace tome {

namespace {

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

// The terminal's modes while the program runs: raw, with flow control off
// (Ctrl+S and Ctrl+Q arrive as keys) but the signal keys kept (Ctrl+C,
// Ctrl+\ and Ctrl+Z do what they do in every program).
termios RawModeOf(const termios& normal) {
  termios raw = normal;
  raw.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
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
      decoder_(caps_.keys) {}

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
  if (!OpenSignalWakeUp()) {
    error = CannotUseTerminal();
    return false;
  }
  TerminalHandover handover;
  handover.normalMode = normalMode_;
  handover.rawMode = RawModeOf(normalMode_);
  // Only what undoes what the program did: attributes, the hidden cursor,
  // keypad mode, the wheel's mode, the alternate screen (without one, the
  // program's screen is cleared away), and the cursor's style once the
  // program has set one; and mouse tracking, which a linked program may
  // have left on. Tracking goes off on the way back in too, so that mouse
  // reports never reach the key decoder.
  handover.leave = caps_.exitAttributeMode;
  handover.leave += caps_.cursorNormal.empty() ? caps_.cursorVisible : caps_.cursorNormal;
  handover.leave += caps_.keypadLocal + caps_.wheelAsArrowsOff + caps_.mouseTrackingOff;
  handover.leave += caps_.exitCaMode.empty() ? caps_.clearScreen : caps_.exitCaMode;
  // keypadXmit: what taking the terminal back without the alternate screen sends.
  handover.keypadXmit = caps_.keypadXmit + caps_.mouseTrackingOff + caps_.wheelAsArrowsOn;
  handover.enter = caps_.enterCaMode + handover.keypadXmit;
  handover.resetCursorStyle = caps_.resetCursorStyle;
  PrepareHandover(handover);
  InstallSignalHandlers();
  if (!TakeTerminalNow(enterScreen)) {
    error = CannotUseTerminal();
    RestoreSignalHandlers();
    return false;
  }
  active_ = true;
  state_ = TerminalState{};
  repaint_ = true;
  CheckSize(false);
  return true;
}

void TerminalPlatform::GiveBackTerminal() {
  if (!active_) return;
  active_ = false;
  GiveTerminalBackNow();  // also resets the scroll region
  regionNoted_ = false;
  state_.regionTop = state_.regionBottom = -1;
  RestoreSignalHandlers();
}

// Writes the lines kept for the normal screen, as UTF-8.
void TerminalPlatform::PrintKeptLines() {
  for (const std::string& line : keptLines_) {
    std::string text = Cp437StringToUtf8(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  keptLines_.clear();
  std::fflush(stdout);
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
  Send(out);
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
  active_ = false;
  EndAsSignal(SIGHUP);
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
  flush_.SetTerminalRows(terminalRows_);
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
  std::string out = state_.regionTop >= 0 ? flush_.RegionReset(shown_.rows) : "";
  out += caps_.exitAttributeMode + caps_.clearScreen;
  const std::string lines[] = {
      "Terminal too small",
      "Tome needs 80x24,",
      "this one is " + std::to_string(terminalColumns_) + "x" + std::to_string(terminalRows_) + ".",
      "Q quits.",
  };
  for (int i = 0; i < 4; ++i) {
    caps_.cursorAddress.Append(out, i, 0);
    out += lines[i];
  }
  out += caps_.cursorInvisible;
  state_ = TerminalState{};
  NoteRegion();
  noticeShown_ = true;
  Send(out);
}

void TerminalPlatform::Present() {
  // Given back (or stopped and continued in the background): nothing to show.
  if (!active_ || !HoldsTerminal()) return;
  if (TakeContinued()) {
    state_ = TerminalState{};
    CheckSize(false);
  }
  if (TakeResized()) CheckSize(true);
  if (tooSmall_) {
    if (!noticeShown_) ShowSizeNotice();
    return;
  }
  if (!repaint_ && SameScreen(shown_, screen_)) return;
  // One buffer serves every Present, so that a key's bytes are gathered
  // without asking the allocator for room.
  out_.clear();
  out_.reserve(repaint_ ? 32768 : 8192);
  if (repaint_) {
    flush_.Repaint(screen_, state_, out_);
  } else {
    flush_.Flush(shown_, screen_, state_, out_);
  }
  repaint_ = false;
  shown_.CopyShown(screen_);
  if (state_.cursorStyle >= 0) NoteCursorStyleChanged();
  NoteRegion();
  Send(out_);
}

// Tells the signal handlers whether a scroll region is set, and what
// resets it, when that changed.
void TerminalPlatform::NoteRegion() {
  const bool region = state_.regionTop >= 0;
  if (region == regionNoted_) return;
  NoteScrollRegion(region ? flush_.RegionReset(screen_.rows) : "");
  regionNoted_ = region;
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
// passed. Keys typed while the size notice is shown are dropped, but for Q
// and Esc, which end the program there.
void TerminalPlatform::WaitForInput(int timeoutMs) {
  // In the background (continued there after a stop) the terminal's input
  // is the shell's: only a signal (the continue in the foreground) ends the wait.
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeUpDescriptor(), POLLIN, 0}};
  if (!HoldsTerminal()) fds[0].fd = -1;
  int ready = poll(fds, 2, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) DrainWakeUp();
  bool gotBytes = false;
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    uint8_t bytes[256];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) TerminalGone();
    if (n > 0) decoder_.Add(std::span<const uint8_t>(bytes, static_cast<size_t>(n)));
    gotBytes = n > 0;
  } else if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
    TerminalGone();
  }
  int64_t now = NowMs();
  if (!gotBytes && decoder_.Waiting()) {
    decoder_.Timeout(static_cast<int>(std::min<int64_t>(now - lastTickMs_, 1000)));
  }
  lastTickMs_ = now;
  // Q or Esc ends the program from the notice, as Ctrl+C does.
  if (tooSmall_) {
    while (std::optional<BiosKey> key = decoder_.Next()) {
      if (key->ascii == 'q' || key->ascii == 'Q' || key->ascii == 27) EndProgram(0);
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
  if (active_ && HoldsTerminal()) Send(caps_.ringBell);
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
