// The presenter: what a flush of screen memory to the terminal costs.
//
// Terminal: the terminfo entry of xterm-256color (16 colours, UTF-8 glyphs).
// Measured:
//   - a full repaint of an 80 x 50 screen where every cell changed (a new
//     character and a new attribute in every cell, so every cell also needs
//     new colours): processor time per flush, best of five runs of 2,000
//     flushes; target at most 200 us;
//   - the same as a repaint after clearing the terminal;
//   - the bytes of a one-cell change (target under 32) and of an unchanged
//     screen (target 0).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/screen_flush.h"
#include "platform/terminal_caps.h"

using namespace tome;

namespace {

double CpuMicroseconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A 50-row screen whose every cell differs from the same cell of the
// screen made with the other `seed`, in character and in attribute.
ScreenMemory Pattern(int seed) {
  ScreenMemory screen;
  screen.rows = 50;
  screen.blink = false;
  screen.cursorHidden = true;
  for (int i = 0; i < screen.rows * kScreenColumns; ++i) {
    screen.bytes[2 * i] = static_cast<uint8_t>(0x21 + (i * 7 + seed * 13) % 0xDE);
    screen.bytes[2 * i + 1] = static_cast<uint8_t>((i * 29 + seed * 101) % 256);
  }
  return screen;
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

}  // namespace

int main() {
  std::string error;
  std::optional<TerminalCaps> caps = LoadTerminalCaps("xterm-256color", error);
  if (!caps) {
    std::fprintf(stderr, "bench_presenter: %s\n", error.c_str());
    return 1;
  }
  ScreenFlush flush(*caps, ColourModel::Colour16);
  const ScreenMemory screens[2] = {Pattern(0), Pattern(1)};

  constexpr int kFlushes = 2000;
  std::string out;
  out.reserve(1 << 17);
  double bestFlush = 1e18, bestRepaint = 1e18;
  size_t flushBytes = 0, repaintBytes = 0;
  for (int run = 0; run < 5; ++run) {
    TerminalState state;
    double start = CpuMicroseconds();
    for (int i = 0; i < kFlushes; ++i) {
      out.clear();
      flush.Flush(screens[i % 2], screens[(i + 1) % 2], state, out);
    }
    bestFlush = std::min(bestFlush, (CpuMicroseconds() - start) / kFlushes);
    flushBytes = out.size();

    start = CpuMicroseconds();
    for (int i = 0; i < kFlushes; ++i) {
      out.clear();
      flush.Repaint(screens[i % 2], state, out);
    }
    bestRepaint = std::min(bestRepaint, (CpuMicroseconds() - start) / kFlushes);
    repaintBytes = out.size();
  }

  TerminalState state;
  ScreenMemory before = screens[0], after = screens[0];
  out.clear();
  flush.Repaint(before, state, out);
  after.Char(40, 25) = 'X';
  after.Attr(40, 25) = 0x1E;
  out.clear();
  flush.Flush(before, after, state, out);
  size_t oneCell = out.size();
  out.clear();
  flush.Flush(after, after, state, out);
  size_t unchanged = out.size();

  std::printf("bench_presenter: flush of screen memory to an xterm-256color terminal\n");
  std::printf(
      "  80x50, every cell changed:  %7.1f us per flush, %6zu bytes   (target <= 200 us: %s)\n",
      bestFlush, flushBytes, Verdict(bestFlush <= 200));
  std::printf("  80x50 repaint after clear:  %7.1f us per flush, %6zu bytes\n", bestRepaint,
              repaintBytes);
  std::printf("  one cell changed:           %7zu bytes                       (target < 32: %s)\n",
              oneCell, Verdict(oneCell < 32));
  std::printf("  unchanged screen:           %7zu bytes                       (target 0: %s)\n",
              unchanged, Verdict(unchanged == 0));
  return 0;
}
