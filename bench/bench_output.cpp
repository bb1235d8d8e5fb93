// Search and export in the largest book of prose, each beside a standard
// tool doing the same work on the same text, in one run.
//
// The book: bench/data/prose.txt repeated, compiled with phrase coding, as
// many lines as the two text blocks hold. The viewer runs its key loop's
// commands over the test double (no terminal), so what is measured is the
// work itself: for the search, F with a word the book does not hold (every
// line extracted, upper-cased and searched); for the export, T with the
// whole book to a file. The tools: `grep -ci WORD` on the book exported as
// text, and `cat` copying that file three times, each started as a program
// of its own, as a reader would start them. Best of 20 runs each.
//
// Goals: the search no slower than grep -ci (ratio <= 1), the export no
// slower than three cat copies (ratio <= 1).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/prose_book.h"
#include "output/export.h"
#include "output/search.h"
#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "tests/support/fake_platform.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

extern char** environ;

namespace {

using namespace tome;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRuns = 20;
constexpr char kMissingWord[] = "xylophone";

double BestMs(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// Runs a program (no shell) with its standard output going to `output`.
void RunProgram(const std::vector<std::string>& argv, const std::string& output) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    waitpid(pid, nullptr, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void Report(const char* what, double ours, const char* tool, double theirs) {
  const double ratio = ours / theirs;
  std::printf("%s: tome %.3f ms, %s %.3f ms, ratio %.2f  [goal <= 1: %s]\n", what, ours, tool,
              theirs, ratio, ratio <= 1.0 ? "met" : "NOT met");
}

}  // namespace

int main() {
  auto image = std::make_unique<BookImage>();
  const int lines = bench::MaxProseBook(bench::ProseLines(), "@rights export\n", *image);

  FakePlatform platform;
  ScreenLayer screen(platform);
  InitScreenLayer(screen);
  ViewerState v(screen, *image);
  StartUp(v, {});

  const fs::path text = fs::temp_directory_path() / ("bench_output_" + std::to_string(getpid()));
  const fs::path copy = text.string() + ".copy";
  v.exportName = text.string();
  auto exportAll = [&] {
    platform.PushText(fs::exists(text) ? "W\rO" : "W\r");
    ExportRange(v);
  };
  const double exportMs = BestMs(exportAll);
  const uintmax_t bytes = fs::file_size(text);
  std::printf("book: %d lines of prose, %ju bytes exported\n", lines, bytes);

  const double searchMs = BestMs([&] {
    platform.PushText(std::string(kMissingWord) + "\r\r");
    FindText(v);
  });
  const double grepMs = BestMs([&] {
    RunProgram({"grep", "-ci", kMissingWord, text.string()}, "/dev/null");
  });
  Report("search for a missing word", searchMs, "grep -ci", grepMs);

  const double catMs = BestMs([&] {
    for (int i = 0; i < 3; ++i) RunProgram({"cat", text.string()}, copy.string());
  });
  Report("export of the whole book", exportMs, "3 x cat", catMs);

  fs::remove(text);
  fs::remove(copy);
  return 0;
}
