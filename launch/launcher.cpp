#include "launch/launcher.h"

#include "platform/files.h"
#include "platform/process.h"

namespace tome {

namespace {

// The current directory and then PATH, as a directory list.
std::string ProgramSearchList() {
  return ".;" + GetEnvironment("path");
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (LookUpName(name).exists) return name;
  std::string found = SearchFileOnList(ProgramSearchList(), name);
  if (found.empty() && name.find('.') == std::string::npos) {
    found = SearchFileOnList(ProgramSearchList(), name + ".com");
    if (found.empty()) found = SearchFileOnList(ProgramSearchList(), name + ".exe");
  }
  return found.empty() ? "" : FullPath(found);
}

std::string SwapDirectory() {
  std::string directory = GetEnvironment("TMPDIR");
  return directory.empty() ? "/tmp" : directory;
}

bool IsStaleSwapFile(const Date& today, const Date& stamp) {
  return today.day - 1 > stamp.day || today.month - 1 > stamp.month;
}

std::string ChooseSwapPath(LaunchState& l, Platform& platform, const std::string& directory) {
  const std::string root = directory.ends_with('/') ? directory : directory + "/";
  const Date today = platform.Today();
  char deletedAt = 0;  // the digit whose stale file was deleted, so one that comes back is in use
  for (;;) {
    const std::string path = root + l.swapName;
    FileFacts facts = LookUpName(path);
    if (!facts.exists) return path;
    char& digit = l.swapName[kSwapDigit];
    // Only the user's own stale file is deleted; one that cannot be is in use.
    if (deletedAt != digit && facts.ownFile && IsStaleSwapFile(today, facts.date) &&
        DeleteFile(path)) {
      deletedAt = digit;
      continue;
    }
    // btswap9 is looked at too, so that a stale one of the user's own is
    // deleted rather than left to make the swap file's creation fail.
    if (digit >= '9') return path;
    ++digit;
  }
}

void LaunchProgram(LaunchState& l, Platform& platform, const std::string& name,
                   const std::string& parameters, bool noSwap) {
  l.launchResult = kLaunchRan;
  const std::string path = FindProgram(name);
  // Nothing found (or no name): the loader could only fail the same way.
  if (path.empty()) {
    l.launchResult = kLaunchNotFound;
    return;
  }
  const std::string swapPath = ChooseSwapPath(l, platform, SwapDirectory());
  // The terminal is lent (the signal handlers exchanged) before the swap
  // file is made and taken back after it is deleted: the file exists only
  // under ProgramRunSignals, so every ending signal deletes it.
  platform.ReleaseTerminal();
  {
    ProgramRunSignals running;
    if (!noSwap && l.swapPrepareHook(l.swap, l.swapArea, swapPath)) {
      l.launchResult = l.swapExecHook(l.swap, platform, path, parameters);
      l.swapReleaseHook(l.swap);
    } else {
      PlainExec(l, path, parameters);
    }
  }
  platform.ReclaimTerminal();
}

void PlainExec(LaunchState& l, const std::string& path, const std::string& parameters) {
  l.launchResult = RunProgram(path, parameters);
}

}  // namespace tome
