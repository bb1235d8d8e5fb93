// The launch layer: finds the program a link names, chooses the swap file,
// and runs the program through the swap layer or directly.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "launch/swap_layer.h"
#include "platform/platform.h"

namespace tome {

// Result codes of a launch besides the loader's own.
constexpr uint16_t kLaunchRan = 0, kLaunchNotFound = 2, kLaunchNoMemory = 8;

using SwapPrepareHook = bool (*)(SwapState&, std::span<const uint8_t>, const std::string&);
using SwapExecHook = uint16_t (*)(SwapState&, Platform&, const std::string&, const std::string&);
using SwapReleaseHook = void (*)(SwapState&);

// The launch state; a test makes a fresh one and may bind other hooks.
struct LaunchState {
  std::string swapName = "btswap1.$$$";  // its seventh character is swapDigit
  uint16_t launchResult = 0;             // of the last launch
  SwapPrepareHook swapPrepareHook = SwapPrepare;
  SwapExecHook swapExecHook = SwapExec;
  SwapReleaseHook swapReleaseHook = SwapRelease;
  SwapState swap;
  std::span<const uint8_t> swapArea;  // what the swap file holds during a run
};

constexpr size_t kSwapDigit = 6;  // swapName[kSwapDigit]

// Finds, runs and waits for a program; sets launchResult.
void LaunchProgram(LaunchState& l, Platform& platform, const std::string& name,
                   const std::string& parameters, bool noSwap);
// Runs the program with the viewer left as it is, on the terminal that
// LaunchProgram has lent it; launchResult the loader's code.
void PlainExec(LaunchState& l, const std::string& path, const std::string& parameters);

// The program search: `name` itself when a file or directory of that name
// exists; else the current directory and PATH, then with ".com" and ".exe"
// when the name holds no "."; names are matched without regard to case.
// The full path found, `name` itself, or an empty string.
std::string FindProgram(const std::string& name);
// The swap directory: TMPDIR, else /tmp.
std::string SwapDirectory();
// Picks the swap file's name in `directory` (see IsStaleSwapFile), deleting
// stale swap files of the user's own; gives the full path.
std::string ChooseSwapPath(LaunchState& l, Platform& platform, const std::string& directory);
// Whether a swap file of this date is left over from a run that was cut
// short: today's day of the month minus 1 is above the stamp's day, or
// today's month minus 1 above the stamp's month. Days and months are
// compared apart and the year not at all, so a file from late last month
// counts as in use.
bool IsStaleSwapFile(const Date& today, const Date& stamp);

}  // namespace tome
