// Tome against less -R -S --shift=1, side by side in one run, on the same
// text: a book of English prose as large as a book can be, with a named
// section every kSectionLines lines, and the same lines as a file for less.
// Two texts in turn: the GNU GPL version 3 as Debian ships it
// (/usr/share/common-licenses/GPL-3, left out with a note when missing), then
// our own prose (bench/data/prose.txt), each repeated until the blocks are
// full.
//
// Both programs run on a pseudo-terminal of 80x24, 80x25, 80x43 and 80x50,
// with TERM=xterm-256color, one key at a time: a key is typed only once the
// program has answered the last one (it sleeps and its output has been quiet
// for a moment). Runs alternate between the two programs; every figure is
// the median over the runs. Tome opens on its contents menu (the book has
// sections); C closes it before the keys.
//
// The keys, each pressed a few times a run from where the one before left
// the view, so that every press moves it (KeyTests): a line down and up
// (less's j and k), PgDn, PgUp, End and Home (G and g), the bookmark
// (Ctrl+S after S; less's mark a), the shift by one column (less's ESC )
// and ESC ( with --shift=1), and where less has no such key the next and
// previous section and the contents menu opened and closed, against tome's
// own PgDn as a ceiling. For each: bytes to the terminal and CPU (the
// process's run time from /proc/PID/schedstat), both per key. Arguments
// measure only some keys, sizes or one text (KeySelection); `make bench`
// runs them all.
//
// CPU is measured with the bench and both programs on the one CPU the
// bench starts on, so that a key wakes the program where it was typed: then
// both meet the same processor (the CPUs of a virtual machine differ in
// speed from one moment to the next) and neither pays for being woken
// elsewhere. PgDn is measured again with the programs free to run on any
// CPU, as the scheduler places them: woken on an idle CPU, or on another
// than the one it ran on last, a program starts cold and runs slower.
//
// What bounds each figure:
//   - Bytes of a line down: the new line's characters, one line feed that
//     scrolls the text window (in a scroll region of its rows), the key
//     bar's changed digits, the cursor's way between the two, and one
//     change of colours, since every such key writes in the text's colours
//     and in the bar's (8 bytes on this terminal): about 17 bytes besides
//     the line, where less, which keeps no bar, sends 13. No line is long
//     or short enough for 0.9x less while the bar shows the line's number:
//     tome sends 1.03x to 1.08x, within a few bytes of that least.
//   - Bytes of a line up: the same with ESC M at the window's top; less
//     scrolls its whole screen back and writes its prompt again: 0.84x to
//     0.87x.
//   - Bytes of a page (PgDn, PgUp, End, Home, a section, the bookmark): the
//     rows cleared with one line delete, then the page's characters and a
//     line end each (CR LF, a line feed alone for an empty line), about
//     95 % of what tome sends; less adds an attribute reset to each line.
//     Where less's fixed cost is least against a page, at 43 and 50 rows,
//     and on the last page's long lines (End), that leaves tome at 0.88x to
//     0.95x for End (met at 80x24 and on our prose at 80x25): the rest is
//     the characters themselves. PgDn at 80x50 stands at 0.90x to 0.91x.
//   - Bytes of a section (+, -) against PgDn: the same page drawing, on
//     other pages (the first of each section) than PgDn's, and the title
//     bar's section name: 1.03x to 1.08x, what the pages' text differs by.
//   - Bytes of a shift by one column: a character deleted or inserted on
//     each row (dch, ich) and the one that comes into view: 0.11x to 0.16x.
//   - Bytes of the contents menu: its frame is line-drawing characters, 3
//     bytes each in UTF-8 (rep cannot repeat them: tmux repeats only ASCII),
//     so at 24 and 25 rows it takes more than a page of text (1.08x to
//     1.25x PgDn; 0.69x to 0.83x at 43 and 50 rows). Closing it clears the
//     text rows as a page does and draws them on blanks, but it also draws
//     both bars again, which PgDn does not (about 140 bytes): 1.02x to 1.16x.
//   - CPU of a key: most of it is what any program pays to be woken, read
//     the key and write its answer to the pty. The row "vs the floor"
//     measures a program that does only that (AnswerKeys), at 0.03 to 0.05
//     ms: 0.7x less for a line lies about there, so no program that draws
//     the screen reaches it. A key makes three system calls (poll, read,
//     write; two more to block signals when the scroll region is set or
//     given up), none of them spare. Measured aside, a key that changes
//     nothing costs tome about what the floor's whole answer costs, though
//     it runs about 4,000 instructions (a line down about 29,000, a shift
//     about 90,000): most of a key is the viewer waking cold, not its
//     work. Tome's line costs 1.5x to 2.7x the floor, 0.88x to 1.20x less;
//     a shift by one column 0.35x to 0.50x less at 43 and 50 rows, but
//     0.43x to 0.77x at 24 and 25 rows from one run to the next, so not
//     met there; a section or the menu about what PgDn costs, 0.83x to
//     1.14x; the pages 0.17x to 0.51x less (Home at 80x25 once 0.88x, 0.33x
//     run again). The same key's figures move by a tenth or more from one
//     run to the next.
//
// Besides, for each text: spawn to the last byte of the first full screen;
// spawn to exit with the quit key typed before the program starts; peak
// resident memory (VmHWM) after the keys; and ExtractLine's speed over every
// line of the book, in the benchmark itself.
//
// Last, `tome FILE` on a plain text as large as a book can hold (prose of
// our words that does not repeat, bench/word_chain.h), and on one as large
// as a book holds without phrase coding: spawn to the first full screen,
// compiling included, against `less FILE`, alternating runs at 80x25, both
// on the bench's CPU and both free to move (where the phrase chooser, which
// bounds the phrase-coded figure, works on several CPUs); and
// what linking the compiler into tome, of which every book program is a
// copy, would cost: the size of the compiler's own code and data in
// tome-open (which `tome FILE` runs), and of the Markdown libraries it
// carries (linked statically, or the shared libraries it loads). With the
// argument --tome-file only this last part runs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/prose_book.h"
#include "bench/word_chain.h"
#include "book/book_loader.h"
#include "book/line_reader.h"
#include "platform/files.h"
#include "tools/book_compiler.h"
#include "tools/book_program.h"
#include "tools/document_compiler.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 11;      // runs of each program at each size
constexpr int kPageKeys = 40;  // PgDn keys a run; the book has more pages than that
constexpr int kSectionLines = 100;  // a named section this many lines
constexpr int kQuietMs = 4;    // output quiet this long, with the program asleep: answered
constexpr int kTimeoutMs = 5000;
constexpr char kPgDn[] = "\x1b[6~";

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- The book and the text ----

// A text to measure on: the name of its files, the line naming it in the
// output, the book's title and the text's lines.
struct Text {
  std::string name, description, title;
  std::vector<std::string> lines;
};

// The texts in the order they are measured: the GPL when the system has it,
// then our prose. Says so when the GPL is missing.
std::vector<Text> TextsToMeasure() {
  std::vector<Text> texts;
  const char* gpl = "/usr/share/common-licenses/GPL-3";
  std::vector<std::string> gplLines = tome::bench::TextFileLines(gpl);
  if (gplLines.empty())
    std::printf("%s not found (package base-files): measuring only our prose\n", gpl);
  else
    texts.push_back({"gpl-3", std::string("the GNU GPL version 3 (") + gpl + ") repeated",
                     "GNU General Public License", std::move(gplLines)});
  texts.push_back({"prose", "our English prose (bench/data/prose.txt) repeated", "Prose",
                   tome::bench::ProseLines()});
  return texts;
}

struct TextBook {
  std::unique_ptr<tome::BookImage> image = std::make_unique<tome::BookImage>();
  int lines = 0;
  fs::path program, text;  // the tome program with the book, the text for less
};

// The largest book the text makes (the most lines that still compile), as a
// tome program and as a file, both in `dir`.
std::optional<TextBook> MakeTextBook(const Text& source, const fs::path& dir) {
  TextBook book;
  book.lines =
      tome::bench::MaxProseBook(source.lines, "", *book.image, source.title, kSectionLines);

  book.text = dir / (source.name + ".txt");
  std::ofstream text(book.text);
  for (int i = 0; i < book.lines; ++i) text << tome::bench::ProseLine(source.lines, i) << '\n';

  // The viewer next to the benchmarks (build/tome) with the book written in
  // place of its built-in one, as tomebind binds a book program by default.
  const fs::path tome = fs::path(tome::OwnExecutablePath()).parent_path().parent_path() / "tome";
  std::ifstream in(tome, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> program{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
  const std::optional<tome::LinkedImage> linked = tome::FindLinkedImage(program);
  if (!linked) return std::nullopt;
  tome::BindInPlace(program, *linked, *book.image);
  book.program = dir / source.name;
  std::ofstream out(book.program, std::ios::binary);
  out.write(reinterpret_cast<const char*>(program.data()),
            static_cast<std::streamsize>(program.size()));
  out.close();
  chmod(book.program.c_str(), 0700);
  return book;
}

// ---- A program on a pty ----

// A program started on a new pty of 80 columns.
struct PtyProgram {
  pid_t pid = -1;
  int master = -1;
  Clock::time_point started;
  size_t bytes = 0;              // read from the pty so far
  Clock::time_point lastOutput;  // when the last of them came
  std::string kept;              // the output, while keep is set
  bool keep = false;
};

// The floor of a key's CPU: a program that does nothing but answer each
// key with as many bytes as a line takes (kFloorBytes), in raw mode, until
// q. It runs in the bench's own child, without exec.
constexpr int kFloorBytes = 70;
[[noreturn]] void AnswerKeys() {
  termios raw{};
  tcgetattr(STDIN_FILENO, &raw);
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const std::string line(kFloorBytes, 'x');
  if (write(STDOUT_FILENO, "ready", 5) != 5) _exit(1);
  for (char key[64];;) {
    const ssize_t n = read(STDIN_FILENO, key, sizeof key);
    if (n <= 0 || key[0] == 'q') _exit(0);
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) _exit(1);
  }
}

// Starts argv on a pty of `rows` rows (none: AnswerKeys), on the bench's CPU or, given `cpus`,
// on those; `typeAhead` is in the program's input before it starts.
std::optional<PtyProgram> Spawn(const std::vector<std::string>& argv, int rows,
                                const cpu_set_t* cpus, const std::string& typeAhead = "") {
  PtyProgram p;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  p.started = p.lastOutput = Clock::now();
  p.pid = forkpty(&p.master, nullptr, nullptr, &size);
  if (p.pid < 0) return std::nullopt;
  if (p.pid == 0) {
    if (cpus != nullptr) sched_setaffinity(0, sizeof *cpus, cpus);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LESSHISTFILE", "-", 1);
    for (const char* name : {"NO_COLOR", "LESS", "LESSOPEN", "LESSCLOSE", "LESSKEYIN"})
      unsetenv(name);
    if (argv.empty()) AnswerKeys();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const ssize_t typed = write(p.master, typeAhead.data(), typeAhead.size());
  if (typed != static_cast<ssize_t>(typeAhead.size())) {
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    close(p.master);
    return std::nullopt;
  }
  return p;
}

// Reads what the pty holds, waiting up to `timeoutMs` for it; false at its end.
bool ReadOutput(PtyProgram& p, int timeoutMs) {
  pollfd fd{p.master, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(p.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  p.bytes += static_cast<size_t>(n);
  if (p.keep) p.kept.append(buffer, static_cast<size_t>(n));
  p.lastOutput = Clock::now();
  return true;
}

// The state letter of /proc/PID/stat: 'S' while the program waits.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? '?' : all[close + 2];
}

// Waits until the program has answered: output has come since `since` bytes
// (holding `mark`, when given, in the kept output), it has been quiet for
// kQuietMs and the program sleeps. False on a timeout.
bool WaitAnswered(PtyProgram& p, size_t since, const std::string& mark = "") {
  const auto start = Clock::now();
  while (Since(start) < kTimeoutMs) {
    if (!ReadOutput(p, 1)) return false;
    if (p.bytes > since && Since(p.lastOutput) >= kQuietMs &&
        (mark.empty() || p.kept.find(mark) != std::string::npos) && ProcessState(p.pid) == 'S')
      return true;
  }
  return false;
}

// The process's run time so far, in milliseconds (user and system).
double RunTimeMs(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  schedstat >> ns;
  return ns / 1e6;
}

// A field of /proc/PID/status in kB.
long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}

// Waits for the program's exit, reading its output meanwhile; kills it after
// the timeout. True when it exited by itself. The wait sleeps on the process
// itself (a pidfd), so that it sees the exit the moment it comes: a pty
// whose program has closed it reads as ready for ever, and polling that
// would keep this process busy on the CPU the exiting program needs.
bool WaitExit(PtyProgram& p) {
  const int process = static_cast<int>(syscall(SYS_pidfd_open, p.pid, 0));
  const auto start = Clock::now();
  bool exited = false, open = true;
  while (!exited && Since(start) < kTimeoutMs) {
    if (waitpid(p.pid, nullptr, WNOHANG) == p.pid) {
      exited = true;
    } else if (process >= 0) {
      pollfd fds[2] = {{open ? p.master : -1, POLLIN, 0}, {process, POLLIN, 0}};
      if (poll(fds, 2, 1) > 0 && fds[0].revents != 0)
        open = ReadOutput(p, 0) && !(fds[0].revents & POLLHUP);
    } else {
      ReadOutput(p, 1);
    }
  }
  if (!exited) {
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
  }
  if (process >= 0) close(process);
  close(p.master);
  return exited;
}

// ---- The keys ----

// One key measured on both programs: what each is sent for it, and what is
// typed before and after each press without being measured (a key that
// takes the view back, so that every press moves it). A program with no
// key of its own for it (`less` empty) is measured against tome's PgDn.
struct KeyTest {
  const char* name;
  std::string tome, less;
  std::string tomeBefore, lessBefore, tomeAfter, lessAfter;
  int presses;
  double cpuGoal;  // of less's CPU; bytes <= 0.90x less; against PgDn both <= 1.00x
  // Typed once before the presses, with no answer awaited (a key that draws nothing).
  std::string tomeSetUp, lessSetUp;
  // Its presses move the view only from where the key before it leaves it
  // (a line up after the lines down).
  bool afterPrevious = false;
  bool shown = true;  // its rows printed (KeySelection)
};

constexpr char kDown[] = "\x1b[B", kUp[] = "\x1b[A";
constexpr char kPgUp[] = "\x1b[5~", kHome[] = "\x1bOH", kEnd[] = "\x1bOF";
constexpr char kRight[] = "\x1b[C", kLeft[] = "\x1b[D";
constexpr int kPgDnTest = 2;  // where PgDn stands in KeyTests()

// The keys in the order a run presses them, from the book's first line:
// every press moves the view. less gets j and k for the lines, g and G for
// Home and End, its mark a for the bookmark and ESC ) and ESC ( with
// --shift=1 for the shift by one column.
std::vector<KeyTest> KeyTests() {
  return {
      {"Line down (Down / j)", kDown, "j", "", "", "", "", 40, 0.7, "", ""},
      {"Line up (Up / k)", kUp, "k", "", "", "", "", 40, 0.7, "", "", true},
      {"PgDn", kPgDn, kPgDn, "", "", "", "", kPageKeys, 0.5, "", ""},
      {"PgUp", kPgUp, kPgUp, "", "", "", "", 20, 0.5, "", "", true},
      {"End (End / G)", kEnd, "G", "", "", kHome, "g", 10, 0.5, "", ""},
      {"Home (Home / g)", kHome, "g", kEnd, "G", "", "", 10, 0.5, "", ""},
      {"next section (+)", "+", "", "", "", "", "", 10, 0.5, "", ""},
      {"section back (-)", "-", "", "", "", "", "", 10, 0.5, "", "", true},
      {"bookmark (Ctrl+S / 'a)", "\x13", "'a", kPgDn, kPgDn, "", "", 10, 0.5, "s", "ma"},
      {"shift right (Right / ESC ))", kRight, "\x1b)", "", "", "", "", 10, 0.5, "", ""},
      {"shift left (Left / ESC ()", kLeft, "\x1b(", "", "", "", "", 10, 0.5, "", "", true},
      {"contents menu open (M)", "m", "", "", "", "c", "", 10, 0.5, "", ""},
      {"contents menu close (C)", "c", "", "m", "", "", "", 10, 0.5, "", ""},
  };
}

// The keys and sizes a run of the bench measures: all of them, unless its
// arguments name some. --keys=WORD,... shows the keys whose names hold one
// of the words; one whose presses need the key before it (afterPrevious)
// is pressed after that key, and tome's PgDn comes with a key measured
// against it, the floor with the line down. --rows=N,...
// takes the sizes and --text=NAME one text (its file name, gpl-3 or prose);
// with --keys the tome FILE section is left out, with --tome-file it runs
// alone.
struct KeySelection {
  std::vector<std::string> keys;
  std::vector<int> rows = {24, 25, 43, 50};
  std::string text;
  bool tomeFileOnly = false;  // --tome-file: no keys, only tome FILE
  bool Chosen(const std::string& name) const {
    if (keys.empty()) return true;
    for (const std::string& word : keys)
      if (name.find(word) != std::string::npos) return true;
    return false;
  }
  // The tests to run: the chosen ones shown, those they need pressed too,
  // the others with no presses.
  std::vector<KeyTest> Tests(std::vector<KeyTest> tests) const {
    std::vector<bool> needed(tests.size(), false);
    bool pgDnNeeded = false;
    for (size_t t = 0; t < tests.size(); ++t) {
      tests[t].shown = Chosen(tests[t].name);
      if (!tests[t].shown) continue;
      needed[t] = true;
      if (tests[t].afterPrevious) needed[t - 1] = true;
      pgDnNeeded = pgDnNeeded || tests[t].less.empty();
    }
    if (pgDnNeeded) needed[kPgDnTest] = true;
    for (size_t t = 0; t < tests.size(); ++t)
      if (!needed[t]) tests[t].presses = 0;
    return tests;
  }
};

// Splits "a,b,c" at its commas.
std::vector<std::string> CommaList(const std::string& list) {
  std::vector<std::string> parts;
  for (size_t from = 0; from <= list.size();) {
    const size_t comma = std::min(list.find(',', from), list.size());
    if (comma > from) parts.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return parts;
}

// Reads the arguments into `selection`; false on one it does not know.
bool ReadSelection(int argc, char** argv, KeySelection& selection) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--keys=", 0) == 0) {
      selection.keys = CommaList(arg.substr(7));
    } else if (arg.rfind("--rows=", 0) == 0) {
      selection.rows.clear();
      for (const std::string& rows : CommaList(arg.substr(7))) {
        const int n = std::atoi(rows.c_str());
        if (n < 24 || n > 50) return false;
        selection.rows.push_back(n);
      }
    } else if (arg.rfind("--text=", 0) == 0) {
      selection.text = arg.substr(7);
    } else if (arg == "--tome-file") {
      selection.tomeFileOnly = true;
    } else {
      return false;
    }
  }
  return true;
}

// ---- One run ----

struct KeyFigures {
  double bytesPerKey = 0, cpuPerKeyMs = 0;
};

struct RunFigures {
  double firstScreenMs = 0, exitMs = 0, peakMb = 0;
  std::vector<KeyFigures> keys;  // one for each test run
};

// How a program is run: its arguments, a text its first screen ends with
// (its last row), what takes it from there to its text (typed, then the
// text's last row awaited), and its quit key.
struct Program {
  const char* name;
  std::vector<std::string> argv;
  std::string firstScreenMark;
  std::string toText, textMark;
  const char* quit;
  bool tome;
};

// Types `key` and waits for the answer; false when none came.
bool Press(PtyProgram& p, const std::string& key) {
  const size_t sent = p.bytes;
  return write(p.master, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
         WaitAnswered(p, sent);
}

// Types `key` that may draw nothing, and waits until the program sleeps
// with its output quiet.
bool PressQuietly(PtyProgram& p, const std::string& key) {
  if (write(p.master, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return false;
  const auto start = Clock::now();
  while (Since(start) < kTimeoutMs) {
    if (!ReadOutput(p, 1)) return false;
    if (Since(start) >= 5 * kQuietMs && Since(p.lastOutput) >= kQuietMs &&
        ProcessState(p.pid) == 'S')
      return true;
  }
  return false;
}

// The presses of one key, with what goes before and after them.
std::optional<KeyFigures> MeasureKey(PtyProgram& p, const KeyTest& test, bool tome) {
  const std::string& key = tome ? test.tome : test.less;
  const std::string& before = tome ? test.tomeBefore : test.lessBefore;
  const std::string& after = tome ? test.tomeAfter : test.lessAfter;
  const std::string& setUp = tome ? test.tomeSetUp : test.lessSetUp;
  if (!setUp.empty() && !PressQuietly(p, setUp)) return std::nullopt;
  size_t bytes = 0;
  double cpu = 0;
  for (int k = 0; k < test.presses; ++k) {
    if (!before.empty() && !Press(p, before)) return std::nullopt;
    const size_t sent = p.bytes;
    const double cpuBefore = RunTimeMs(p.pid);
    if (!Press(p, key)) return std::nullopt;
    cpu += RunTimeMs(p.pid) - cpuBefore;
    bytes += p.bytes - sent;
    if (!after.empty() && !Press(p, after)) return std::nullopt;
  }
  return KeyFigures{static_cast<double>(bytes) / test.presses, cpu / test.presses};
}

// The program started on the bench's CPU or on `cpus`, once its first full
// screen has come (its output kept); nothing when it did not answer.
std::optional<PtyProgram> SpawnToFirstScreen(const Program& program, int rows,
                                             const cpu_set_t* cpus) {
  std::optional<PtyProgram> p = Spawn(program.argv, rows, cpus);
  if (!p) return std::nullopt;
  p->keep = true;
  if (!WaitAnswered(*p, 0, program.firstScreenMark)) {
    WaitExit(*p);
    return std::nullopt;
  }
  return p;
}

// Spawn to the last byte of the first full screen, in milliseconds.
double FirstScreenMs(const PtyProgram& p) {
  return std::chrono::duration<double, std::milli>(p.lastOutput - p.started).count();
}

// One session (first screen, the keys of `tests` that the program has,
// peak memory, quit) and one start with the quit key typed ahead, on the
// bench's CPU or on `cpus`. Nothing when the program did not answer.
std::optional<RunFigures> Run(const Program& program, int rows, const cpu_set_t* cpus,
                              const std::vector<KeyTest>& tests) {
  RunFigures f;
  const char* quit = program.quit;
  std::optional<PtyProgram> p = SpawnToFirstScreen(program, rows, cpus);
  if (!p) return std::nullopt;
  f.firstScreenMs = FirstScreenMs(*p);
  if (!program.toText.empty()) {
    p->kept.clear();
    const size_t sent = p->bytes;
    if (write(p->master, program.toText.data(), program.toText.size()) < 0 ||
        !WaitAnswered(*p, sent, program.textMark)) {
      WaitExit(*p);
      return std::nullopt;
    }
  }
  p->keep = false;
  for (const KeyTest& test : tests) {
    if ((!program.tome && test.less.empty()) || test.presses == 0) {
      f.keys.push_back({});
      continue;
    }
    const std::optional<KeyFigures> k = MeasureKey(*p, test, program.tome);
    if (!k) {
      std::printf("  %s at 80x%d: no answer to %s\n", program.name, rows, test.name);
      WaitExit(*p);
      return std::nullopt;
    }
    f.keys.push_back(*k);
  }
  f.peakMb = StatusKb(p->pid, "VmHWM:") / 1024.0;
  if (write(p->master, quit, 1) < 0 || !WaitExit(*p)) return std::nullopt;

  std::optional<PtyProgram> q = Spawn(program.argv, rows, cpus, quit);
  if (!q) return std::nullopt;
  if (!WaitExit(*q)) return std::nullopt;
  f.exitMs = Since(q->started);
  return f;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Medians {
  std::vector<double> first, exit, peak;
  std::vector<std::vector<double>> bytes, cpu;  // [test][run]
  void Add(const RunFigures& f) {
    first.push_back(f.firstScreenMs);
    exit.push_back(f.exitMs);
    peak.push_back(f.peakMb);
    bytes.resize(f.keys.size());
    cpu.resize(f.keys.size());
    for (size_t t = 0; t < f.keys.size(); ++t) {
      bytes[t].push_back(f.keys[t].bytesPerKey);
      cpu[t].push_back(f.keys[t].cpuPerKeyMs);
    }
  }
  double Bytes(size_t test) const { return test < bytes.size() ? Median(bytes[test]) : 0; }
  double Cpu(size_t test) const { return test < cpu.size() ? Median(cpu[test]) : 0; }
};

// ---- Printing ----

// The head of a table of rows as PrintRow writes them.
void PrintHeader() {
  std::printf("%-44s %-6s %15s %15s %7s  %-20s\n", "figure", "pty", "tome", "less", "ratio",
              "goal");
}

// One row: the figure for both programs, their ratio and the goal, a ratio
// of at most `goalRatio` meeting it. A figure missing on either side (no run
// answered) meets nothing.
void PrintRow(const std::string& figure, const char* size, const char* unit, const char* format,
              double tome, double less, double goalRatio, const std::string& goal) {
  char tomeText[32], lessText[32];
  std::snprintf(tomeText, sizeof tomeText, format, tome);
  std::snprintf(lessText, sizeof lessText, format, less);
  const double ratio = less > 0 ? tome / less : 0;
  std::printf("%-44s %-6s %10s %-4s %10s %-4s %6.2fx  %-20s %s\n", figure.c_str(), size, tomeText,
              unit, lessText, unit, ratio, goal.c_str(),
              tome > 0 && less > 0 && ratio <= goalRatio ? "goal met" : "goal NOT met");
}

// The rows of one size: bytes and CPU of each key, then start-up, exit and
// memory; the CPU figures of the programs free to move come from their own
// runs, when there were any.
void PrintSize(int rows, const std::vector<KeyTest>& tests, const Medians& tome,
               const Medians& less, const Medians& tomeFree, const Medians& lessFree) {
  char size[16];
  std::snprintf(size, sizeof size, "80x%d", rows);
  for (size_t t = 0; t < tests.size(); ++t) {
    const KeyTest& test = tests[t];
    if (!test.shown) continue;  // not chosen (KeySelection)
    const bool againstPgDn = test.less.empty();
    const std::string name = test.name;
    if (againstPgDn) {
      // The peer is tome's own PgDn, a ceiling.
      PrintRow("bytes per key, " + name + " vs tome PgDn", size, "B", "%.0f", tome.Bytes(t),
               tome.Bytes(kPgDnTest), 1.0, "<= 1.00x tome PgDn");
      PrintRow("CPU per key, " + name + " vs tome PgDn", size, "ms", "%.3f", tome.Cpu(t),
               tome.Cpu(kPgDnTest), 1.0, "<= 1.00x tome PgDn");
      continue;
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %.2fx less", test.cpuGoal);
    PrintRow("bytes per key, " + name, size, "B", "%.0f", tome.Bytes(t), less.Bytes(t), 0.90,
             "<= 0.90x less");
    PrintRow("CPU per key, " + name, size, "ms", "%.3f", tome.Cpu(t), less.Cpu(t), test.cpuGoal,
             goal);
    if (static_cast<int>(t) == kPgDnTest && (!tomeFree.cpu.empty() || !lessFree.cpu.empty()))
      PrintRow("CPU per key, PgDn, free to move", size, "ms", "%.3f", tomeFree.Cpu(0),
               lessFree.Cpu(0), 0.5, "<= 0.50x less");
  }
  PrintRow("spawn -> first full screen", size, "ms", "%.2f", Median(tome.first), Median(less.first),
           1.0, "<= less");
  PrintRow("spawn -> exit, quit key typed ahead", size, "ms", "%.2f", Median(tome.exit),
           Median(less.exit), 1.0, "<= less");
  PrintRow("peak resident memory (VmHWM)", size, "MB", "%.2f", Median(tome.peak), Median(less.peak),
           1.0, "<= less");
}

// Plain text from ExtractLine over every line of the book, in MB a second:
// the median of five passes of at least 0.2 s each.
double ExtractLineMbPerSecond(const tome::BookImage& image) {
  tome::LineReader r;
  tome::SetBook(r, image);
  r.lineCount = image.LineCount();
  std::string text;
  std::vector<double> speeds;
  for (int pass = 0; pass < 5; ++pass) {
    uint64_t bytes = 0;
    const auto start = Clock::now();
    double seconds = 0;
    do {
      for (int line = 1; line <= r.lineCount; ++line) {
        tome::ExtractLine(r, static_cast<uint16_t>(line), false, text);
        bytes += text.size();
      }
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.2);
    speeds.push_back(static_cast<double>(bytes) / seconds / 1e6);
  }
  return Median(speeds);
}

// Runs both programs kRuns times in turn at one size, on the bench's CPU or
// on `cpus`, and adds their figures. False when a run did not answer.
bool RunInTurn(const Program& tome, const Program& less, int rows, const cpu_set_t* cpus,
               const std::vector<KeyTest>& tests, Medians& tomeFigures, Medians& lessFigures) {
  bool complete = true;
  for (int run = 0; run < kRuns; ++run) {
    // Alternate which program goes first, so that neither always runs warm.
    for (int turn = 0; turn < 2; ++turn) {
      const bool tomeTurn = (run + turn) % 2 == 0;
      const Program& program = tomeTurn ? tome : less;
      if (const std::optional<RunFigures> f = Run(program, rows, cpus, tests)) {
        (tomeTurn ? tomeFigures : lessFigures).Add(*f);
      } else {
        complete = false;
        std::printf("  %s at 80x%d: a run did not answer in time\n", program.name, rows);
      }
    }
  }
  return complete;
}

// Measures one text: makes its book, runs both programs at every size (and,
// given `anywhere`, PgDn once more on those CPUs) and prints its header line
// and its table. False when something could not be measured.
bool MeasureText(const Text& source, const fs::path& dir, const std::string& lessPath,
                 const cpu_set_t* anywhere, const KeySelection& selection) {
  const std::optional<TextBook> book = MakeTextBook(source, dir);
  if (!book) {
    std::printf("bench_vs_less: cannot make the book of %s (build/tome)\n",
                source.description.c_str());
    return false;
  }
  // Tome opens on its contents menu; C takes it to the text.
  const Program tome{"tome", {book->program.string()}, "to quit", "c", "<Q>uit", "q", true};
  const Program less{"less",
                     {lessPath, "-R", "-S", "--shift=1", book->text.string()},
                     book->text.filename().string(),
                     "",
                     "",
                     "q",
                     false};

  std::printf("\n%s: %d lines, a section every %d\n", source.description.c_str(), book->lines,
              kSectionLines);
  PrintHeader();
  const std::vector<KeyTest> tests = selection.Tests(KeyTests());
  const std::vector<KeyTest> pgDn = {tests[kPgDnTest]};
  const std::vector<KeyTest> lineDown = {tests[0]};
  const Program floor{"floor", {}, "ready", "", "", "q", false};
  bool complete = true;
  for (int rows : selection.rows) {
    Medians tomeFigures, lessFigures, tomeFree, lessFree, floorFigures, unused;
    complete = RunInTurn(tome, less, rows, nullptr, tests, tomeFigures, lessFigures) && complete;
    if (anywhere != nullptr && pgDn[0].shown)
      complete = RunInTurn(tome, less, rows, anywhere, pgDn, tomeFree, lessFree) && complete;
    PrintSize(rows, tests, tomeFigures, lessFigures, tomeFree, lessFree);
    if (!lineDown[0].shown) continue;
    complete = RunInTurn(floor, less, rows, nullptr, lineDown, floorFigures, unused) && complete;
    char size[16];
    std::snprintf(size, sizeof size, "80x%d", rows);
    std::printf("%-44s %-6s %10.3f %-4s %10.3f %-4s %6.2fx  %s\n",
                "CPU per key, Line down vs the floor", size, tomeFigures.Cpu(0), "ms",
                floorFigures.Cpu(0), "ms", tomeFigures.Cpu(0) / floorFigures.Cpu(0),
                "(no goal: what any key costs)");
  }
  const double speed = ExtractLineMbPerSecond(*book->image);
  std::printf("%-44s %-6s %10.0f %-4s %10s %-4s %7s  %-20s %s\n",
              "ExtractLine over the whole book", "-", speed, "MB/s", "-", "", "-", ">= 1000 MB/s",
              speed >= 1000 ? "goal met" : "goal NOT met");
  return complete;
}

// ---- tome FILE ----

// Whether `lines` compile as a plain text book, with phrase coding or
// without.
bool PlainTextFits(const std::vector<std::string>& lines, const fs::path& path, bool coding) {
  {
    std::ofstream out(path);
    for (const std::string& line : lines) out << line << '\n';
  }
  return tome::CompileDocumentFile(path.string(), tome::DocumentKind::PlainText, {},
                                   coding ? tome::PhraseCoding::AsWritten : tome::PhraseCoding::Off)
      .ok;
}

// Writes to `path` the most lines of non-repeating prose that still make a
// book (with phrase coding or without); gives their number (0 when not even
// the fewest do).
int WriteLargestPlainText(const fs::path& path, bool coding) {
  const std::vector<std::string> prose = tome::bench::ProseLines();
  const std::vector<std::string> all = tome::bench::ChainBook(prose, tome::kLinesMax);
  auto first = [&](int n) { return std::vector<std::string>(all.begin(), all.begin() + n); };
  int fits = 0, fails = static_cast<int>(all.size()) + 1;
  while (fails - fits > 1) {
    const int middle = (fits + fails) / 2;
    (PlainTextFits(first(middle), path, coding) ? fits : fails) = middle;
  }
  PlainTextFits(first(fits), path, coding);
  return fits;
}

// Spawn to the first full screen, in milliseconds, on the bench's CPU or on
// `cpus`; nothing when the program did not answer.
std::optional<double> FirstScreenMs(const Program& program, int rows, const cpu_set_t* cpus) {
  std::optional<PtyProgram> p = SpawnToFirstScreen(program, rows, cpus);
  if (!p) return std::nullopt;
  const double ms = FirstScreenMs(*p);
  if (write(p->master, program.quit, 1) < 0 || !WaitExit(*p)) return std::nullopt;
  return ms;
}

// The lines a shell command prints.
std::vector<std::string> CommandLines(const std::string& command) {
  std::vector<std::string> lines;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(pipe);
  return lines;
}

// The bytes of the functions and data in `program` that the archive
// `library` defines: with `ours`, its symbols of namespace tome (inline and
// template code, which the viewer may share, left out); otherwise every
// symbol of a name of its own (none the compiler makes up, such as
// CSWTCH.12, which many archives share).
uintmax_t ArchiveBytesIn(const fs::path& program, const fs::path& library, bool ours) {
  std::vector<std::string> defined;
  for (const std::string& line : CommandLines("nm --defined-only '" + library.string() + "'")) {
    const size_t name = line.rfind(' ');
    if (name != std::string::npos && name >= 2 &&
        std::string("TtRrDdBb").find(line[name - 1]) != std::string::npos &&
        (ours || line.find('.', name) == std::string::npos))
      defined.push_back(line.substr(name + 1));
  }
  std::sort(defined.begin(), defined.end());
  uintmax_t bytes = 0;
  for (const std::string& line : CommandLines("nm -S --defined-only '" + program.string() + "'")) {
    char size[32], type = 0, name[4096];
    if (std::sscanf(line.c_str(), "%*s %31s %c %4095s", size, &type, name) != 3) continue;
    const std::string symbol = name;
    if ((!ours || symbol.find("4tome") != std::string::npos) &&
        std::binary_search(defined.begin(), defined.end(), symbol))
      bytes += std::strtoull(size, nullptr, 16);
  }
  return bytes;
}

// The shared libraries `program` loads whose name holds `part`: their
// bytes, which a viewer linked statically would carry.
uintmax_t LibraryBytes(const fs::path& program, const std::string& part) {
  uintmax_t bytes = 0;
  for (const std::string& line : CommandLines("ldd '" + program.string() + "' 2>/dev/null")) {
    const size_t arrow = line.find("=> ");
    if (line.find(part) == std::string::npos || arrow == std::string::npos) continue;
    const std::string path = line.substr(arrow + 3, line.find(' ', arrow + 3) - arrow - 3);
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (!ec) bytes += size;
  }
  return bytes;
}

// The Markdown libraries' bytes in tome-open: the shared libraries it
// loads, or, linked statically, their code and data in it (the archives,
// TOME_MARKDOWN_ARCHIVES, are named with a colon between them).
uintmax_t MarkdownBytes(const fs::path& program) {
  if (const uintmax_t loaded = LibraryBytes(program, "cmark"); loaded > 0) return loaded;
  uintmax_t bytes = 0;
  const std::string archives = TOME_MARKDOWN_ARCHIVES;
  for (size_t at = 0; at < archives.size();) {
    const size_t end = std::min(archives.find(':', at), archives.size());
    bytes += ArchiveBytesIn(program, archives.substr(at, end - at), false);
    at = end + 1;
  }
  return bytes;
}

// tome FILE against less FILE to the first full screen, on the largest
// plain text that makes a book with phrase coding or without: a row with
// both on the bench's CPU, and one with both free to move on `cpus` (the
// phrase chooser works on several CPUs where it may), when given.
bool MeasureOpeningOf(const fs::path& bin, const fs::path& text, const std::string& lessPath,
                      bool coding, const cpu_set_t* cpus) {
  const int lines = WriteLargestPlainText(text, coding);
  if (lines == 0) {
    std::printf("bench_vs_less: no plain text fits a book\n");
    return false;
  }
  std::error_code ec;
  std::printf("%s: %d lines, %ju bytes\n",
              coding ? "as large as a book holds (phrase coded)"
                     : "as large as a book holds without phrase coding",
              lines, static_cast<uintmax_t>(fs::file_size(text, ec)));
  const Program tome{"tome FILE", {(bin / "tome").string(), text.string()}, "<Q>uit", "", "",
                     "q", true};
  const Program less{"less FILE", {lessPath, "-R", "-S", text.string()},
                     text.filename().string(), "", "", "q", false};
  bool complete = true;
  for (const cpu_set_t* where : {static_cast<const cpu_set_t*>(nullptr), cpus}) {
    std::vector<double> tomeMs, lessMs;
    for (int run = 0; run < kRuns; ++run) {
      for (int turn = 0; turn < 2; ++turn) {
        const bool tomeTurn = (run + turn) % 2 == 0;
        if (const std::optional<double> ms = FirstScreenMs(tomeTurn ? tome : less, 25, where)) {
          (tomeTurn ? tomeMs : lessMs).push_back(*ms);
        } else {
          complete = false;
          std::printf("  %s: a run did not answer in time\n", tomeTurn ? tome.name : less.name);
        }
      }
    }
    PrintRow(where == nullptr ? "spawn -> first full screen" : "spawn -> first screen, free to move",
             "80x25", "ms", "%.2f", Median(tomeMs), Median(lessMs), 2.0, "<= 2.00x less");
    if (cpus == nullptr) break;
  }
  return complete;
}

// tome FILE against less FILE on plain texts of non-repeating prose, and
// what the compiler costs in size. False when something could not be
// measured.
bool MeasureOpening(const fs::path& dir, const std::string& lessPath, const cpu_set_t* cpus) {
  const fs::path bin = fs::path(tome::OwnExecutablePath()).parent_path().parent_path();
  std::printf("\ntome FILE against less FILE on plain text of non-repeating prose\n");
  PrintHeader();
  bool complete = MeasureOpeningOf(bin, dir / "largest.txt", lessPath, true, cpus);
  complete = MeasureOpeningOf(bin, dir / "uncoded.txt", lessPath, false, cpus) && complete;

  std::error_code ec;
  const uintmax_t viewer = fs::file_size(bin / "tome", ec);  // kept stripped by the build
  const uintmax_t compiler = ArchiveBytesIn(bin / "tome-open", bin / "tools/libtome_tools.a", true);
  const uintmax_t markdown = MarkdownBytes(bin / "tome-open");
  if (ec || compiler == 0) {
    std::printf("bench_vs_less: cannot measure tome and the compiler in tome-open\n");
    return false;
  }
  std::printf("size: tome (every book program) %ju bytes stripped; the compiler in tome-open: %ju "
              "bytes of its own code and data, and the Markdown libraries it carries, %ju bytes: "
              "linked into tome they would add at least %.1f%% (%.1f%% with them) to every book "
              "program\n",
              viewer, compiler, markdown, 100.0 * double(compiler) / double(viewer),
              100.0 * double(compiler + markdown) / double(viewer));
  return complete;
}

// Keeps this process and the programs it starts on the CPU it runs on now;
// gives that CPU and, in `before`, the CPUs it could run on; -1 when it
// cannot.
int StayOnThisCpu(cpu_set_t& before) {
  const int cpu = sched_getcpu();
  if (cpu < 0 || sched_getaffinity(0, sizeof before, &before) != 0) return -1;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

}  // namespace

// With --tome-file only the last part runs: tome FILE against less FILE.
int main(int argc, char** argv) {
  KeySelection selection;
  if (!ReadSelection(argc, argv, selection)) {
    std::printf(
        "usage: bench_vs_less [--keys=WORD,...] [--rows=N,...] [--text=gpl-3|prose] | "
        "--tome-file\n");
    return 2;
  }
  const std::string lessPath = "/usr/bin/less";
  if (access(lessPath.c_str(), X_OK) != 0) {
    std::printf("bench_vs_less: %s not found (scripts/setup.sh installs it)\n", lessPath.c_str());
    return 1;
  }
  const fs::path dir = fs::temp_directory_path() / ("tome-bench-less-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf(
      "Tome against less -R -S --shift=1 on English prose: each text as a book as large as one "
      "can be and the same lines as a file, pty 80 columns, TERM=xterm-256color, each key "
      "pressed a few times a run, one at a time, medians of %d alternating runs\n",
      kRuns);
  cpu_set_t anywhere;
  const int cpu = StayOnThisCpu(anywhere);
  if (cpu >= 0) {
    std::printf(
        "The bench runs on CPU %d, and the programs with it but for the runs free to move\n", cpu);
  } else {
    std::printf(
        "The bench and the programs run where the scheduler puts them (the CPU affinity "
        "cannot be set)\n");
  }
  bool complete = true;
  for (const Text& text : selection.tomeFileOnly ? std::vector<Text>{} : TextsToMeasure()) {
    if (!selection.text.empty() && text.name != selection.text) continue;
    complete =
        MeasureText(text, dir, lessPath, cpu >= 0 ? &anywhere : nullptr, selection) && complete;
  }
  if (selection.keys.empty())
    complete = MeasureOpening(dir, lessPath, cpu >= 0 ? &anywhere : nullptr) && complete;
  fs::remove_all(dir);
  return complete ? 0 : 1;
}
