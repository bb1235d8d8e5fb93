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

// The directory of the running program's own executable file ("" when it
// cannot be told).
std::string OwnDirectory();

// The launch state; a test makes a fresh one and may bind other hooks.
struct LaunchState {
  std::string swapName = "btswap1.$$$";  // its seventh character is swapDigit
  uint16_t launchResult = 0;             // of the last launch
  SwapPrepareHook swapPrepareHook = SwapPrepare;
  SwapExecHook swapExecHook = SwapExec;
  SwapReleaseHook swapReleaseHook = SwapRelease;
  SwapState swap;
  std::span<const uint8_t> swapArea;  // what the swap file holds during a run
  std::string bookDirectory = OwnDirectory();  // where programs that ship with the book are
};

constexpr size_t kSwapDigit = 6;  // swapName[kSwapDigit]

// Finds, runs and waits for a program; sets launchResult.
void LaunchProgram(LaunchState& l, Platform& platform, const std::string& name,
                   const std::string& parameters, bool noSwap);
// Runs the program with the viewer left as it is, on the terminal that
// LaunchProgram has lent it; launchResult the loader's code.
void PlainExec(LaunchState& l, const std::string& path, const std::string& parameters);

// The program search. A name with a "/" in it ("./prog", a full path) is
// taken where it says: itself when a file or directory of that name exists,
// else that directory's entry matched without regard to case. Any other
// name is looked for in `bookDirectory` (the book program's own) and then
// along PATH, never in the current directory: a name that matches exactly
// in any of them wins, and only in `bookDirectory` is a name that matches
// without regard to case taken. A name without "." is tried as it is, then
// with ".com" and ".exe". The full path found, `name` itself, or "".
std::string FindProgram(const std::string& name, const std::string& bookDirectory);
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
