// The viewer on a real terminal: how long one PgDn takes in the largest
// book, and how fast the program starts and how much memory it holds.
//
// PgDn: a book of 16,800 lines (long lines of phrases with emphasis, short
// lines between them), built with BookBuilder, shown through the terminal
// platform on a pseudo-terminal of 25 and of 50 rows. A child process runs
// the viewer's key loop on the pty; the parent types a run of PgDn keys and
// a Q. Measured: the child's processor time from reading each key to the
// last byte sent for it, and the bytes sent a key. Target: at most 1 ms.
//
// Start-up: the tome program next to this benchmark (build/tome) with the
// same book appended, started on a pty; the time from the start to the last
// row of the first screen arriving (best of five), and the resident memory
// once that screen is shown. Targets: at most 20 ms and 8 MB.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/book_loader.h"
#include "platform/files.h"
#include "platform/terminal_platform.h"
#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "tests/support/book_builder.h"
#include "viewer/main_loop.h"
#include "viewer/startup.h"

namespace {

using namespace tome;
using Clock = std::chrono::steady_clock;

// PgDn keys a run: as many as the book has pages, at most 700 (16,800 lines
// hold 763 pages of 22 lines, 357 of 47).
int PageKeys(int rows) {
  return std::min(700, (kLinesMax - 1) / (rows - 3) - 1);
}
constexpr char kPgDn[] = "\x1b[6~";

// The largest book: every phrase six characters; a long line of fourteen
// phrases in two emphases (84 columns, so the continuation mark shows) and
// two short lines of two phrases, over and over, filling both blocks.
BookImage MaxBook() {
  BookBuilder b;
  const char* syllables[] = {"ka", "lo", "mi", "nu", "pe", "ra", "si", "to"};
  for (int c = 127; c <= 254; ++c) {
    const int k = c - 127;
    b.Phrase(static_cast<uint8_t>(c),
             std::string(syllables[k % 8]) + syllables[k / 8 % 8] + syllables[k / 64] + " ");
  }
  for (int n = 1; n <= kLinesMax; ++n) {
    auto code = [n](int k) { return static_cast<char>(127 + (n * 7 + k * 13) % 128); };
    std::string line;
    if (n % 3 == 1) {
      line += '\x06';
      for (int k = 0; k < 7; ++k) line += code(k);
      line += '\x05';
      for (int k = 7; k < 14; ++k) line += code(k);
    } else {
      line = {code(0), code(1)};
    }
    b.Line(line);
  }
  b.splitLine = kLinesMax / 2;
  return b.Build();
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A child on the slave side of a new pty, as its controlling terminal.
pid_t ForkOnPty(int rows, int& master) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    if (slave > STDOUT_FILENO) close(slave);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    return 0;
  }
  close(slave);
  return pid;
}

// Reads what the pty has for us, waiting up to `timeoutMs` for the first byte.
size_t Drain(int master, int timeoutMs, std::string* keep = nullptr) {
  size_t total = 0;
  char buffer[65536];
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, total == 0 ? timeoutMs : 0) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    if (keep) keep->append(buffer, static_cast<size_t>(n));
  }
  return total;
}

// Waits for one line of the child's report, draining the pty meanwhile so
// that the child never blocks on a full terminal.
std::string Report(int master, int reportFd, size_t& bytes) {
  std::string line;
  for (;;) {
    pollfd p[2] = {{master, POLLIN, 0}, {reportFd, POLLIN, 0}};
    if (poll(p, 2, 10000) <= 0) return line;
    if (p[0].revents & POLLIN) bytes += Drain(master, 0);
    if (p[1].revents & (POLLIN | POLLHUP)) {
      char c;
      while (read(reportFd, &c, 1) == 1) {
        if (c == '\n') return line;
        line += c;
      }
      return line;
    }
  }
}

void PageDownBench(const BookImage& book, int rows) {
  int report[2];
  if (pipe(report) != 0) return;
  int master = -1;
  const pid_t pid = ForkOnPty(rows, master);
  if (pid < 0) return;
  if (pid == 0) {
    close(report[0]);
    std::string error;
    auto platform = TerminalPlatform::Open(error);
    if (!platform) _exit(2);
    auto image = std::make_unique<BookImage>(book);
    ScreenLayer screen(*platform);
    InitScreenLayer(screen);
    ViewerState v(screen, *image);
    StartUp(v, {});
    platform->Present();
    dprintf(report[1], "ready\n");
    const double start = CpuMs();
    MainLoop(v);  // the PgDn keys, then Q; each key's bytes go out before the next is read
    const double used = CpuMs() - start;
    dprintf(report[1], "%.6f %u\n", used, v.topLine);
    platform->EndProgram(0);
  }
  close(report[1]);
  size_t bytes = 0;
  const bool ready = Report(master, report[0], bytes) == "ready";
  bytes = 0;
  Drain(master, 50);
  std::string keys;
  const int count = PageKeys(rows);
  for (int i = 0; i < count; ++i) keys += kPgDn;
  keys += 'q';
  if (ready && write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size())) {
    const std::string result = Report(master, report[0], bytes);
    bytes += Drain(master, 50);
    double ms = 0;
    unsigned top = 0;
    if (std::sscanf(result.c_str(), "%lf %u", &ms, &top) == 2) {
      std::printf(
          "PgDn, %d-line book, %d rows: %.4f ms CPU a key (%d keys, top line %u), "
          "%zu bytes a key  [target <= 1 ms]\n",
          kLinesMax, rows, ms / count, count, top, bytes / count);
    } else {
      std::printf("PgDn, %d rows: no result from the viewer\n", rows);
    }
  }
  Drain(master, 100);
  close(master);
  close(report[0]);
  waitpid(pid, nullptr, 0);
}

long ResidentKb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  }
  return -1;
}

// The tome program with the book appended, in a temporary file.
std::filesystem::path BookProgram(const BookImage& book) {
  const std::filesystem::path tome =
      std::filesystem::path(OwnExecutablePath()).parent_path().parent_path() / "tome";
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("tome-bench-" + std::to_string(getpid()));
  std::ifstream in(tome, std::ios::binary);
  if (!in) return {};
  std::ofstream file(out, std::ios::binary);
  file << in.rdbuf();
  file.write(reinterpret_cast<const char*>(book.bytes.data()), kImageSize);
  const std::vector<uint8_t> trailer = MakeTrailer(book.bytes.data(), kImageSize);
  file.write(reinterpret_cast<const char*>(trailer.data()), trailer.size());
  file.close();
  chmod(out.c_str(), 0700);
  return out;
}

void StartUpBench(const BookImage& book) {
  const std::filesystem::path program = BookProgram(book);
  if (program.empty()) {
    std::printf("start-up: build/tome not found next to the benchmarks\n");
    return;
  }
  double best = 1e9;
  long rss = -1, peak = -1;
  for (int run = 0; run < 5; ++run) {
    int master = -1;
    const auto start = Clock::now();
    const pid_t pid = ForkOnPty(25, master);
    if (pid < 0) break;
    if (pid == 0) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string shown;
    while (shown.find("<Q>uit") == std::string::npos && Drain(master, 2000, &shown) > 0) {
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    best = std::min(best, ms);
    rss = ResidentKb(pid, "VmRSS:");
    peak = ResidentKb(pid, "VmHWM:");
    if (write(master, "q", 1) != 1) kill(pid, SIGTERM);
    Drain(master, 500);
    close(master);
    waitpid(pid, nullptr, 0);
  }
  std::filesystem::remove(program);
  std::printf("start-up to the first screen: %.2f ms (best of 5)  [target <= 20 ms]\n", best);
  std::printf("resident memory at the first screen: %.2f MB (peak %.2f MB)  [target <= 8 MB]\n",
              rss / 1024.0, peak / 1024.0);
}

}  // namespace

int main() {
  const BookImage book = MaxBook();
  PageDownBench(book, 25);
  PageDownBench(book, 50);
  StartUpBench(book);
  return 0;
}
