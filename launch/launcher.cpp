#include "launch/launcher.h"

#include <vector>

#include "platform/files.h"
#include "platform/process.h"

namespace tome {

namespace {

// The names a search tries, in order: the name, then (without a ".") with
// ".com" and with ".exe".
std::vector<std::string> Candidates(const std::string& name) {
  if (name.find('.') != std::string::npos) return {name};
  return {name, name + ".com", name + ".exe"};
}

}  // namespace

std::string OwnDirectory() {
  const std::string self = OwnExecutablePath();
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? "" : self.substr(0, slash == 0 ? 1 : slash);
}

std::string FindProgram(const std::string& name, const std::string& bookDirectory) {
  if (name.empty()) return "";
  std::string found;
  if (name.find('/') != std::string::npos) {
    // A name with a directory in it is taken from there, the current
    // directory included ("./prog"), and looked for nowhere else.
    if (LookUpName(name).exists) return name;
    for (const std::string& candidate : Candidates(name)) {
      found = SearchFileOnList("", candidate);
      if (!found.empty()) break;
    }
    return found.empty() ? "" : FullPath(found);
  }
  // The book program's own directory, then PATH; never the current
  // directory, where any file could take a link over. A name matched only
  // without regard to case is taken from the book's own directory alone.
  // PATH entries that depend on the current directory ("", ".", "bin") are
  // left out for the same reason.
  std::vector<std::string> directories;
  if (!bookDirectory.empty()) directories.push_back(bookDirectory);
  for (const std::string& entry : SplitDirectoryList(GetEnvironment("path")))
    if (entry.starts_with('/')) directories.push_back(entry);
  for (const std::string& candidate : Candidates(name)) {
    found = SearchFileInDirectories(directories, candidate, false);
    if (found.empty() && !bookDirectory.empty())
      found = SearchFileInDirectories({bookDirectory}, candidate);
    if (!found.empty()) return FullPath(found);
  }
  return "";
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
  const std::string path = FindProgram(name, l.bookDirectory);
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
