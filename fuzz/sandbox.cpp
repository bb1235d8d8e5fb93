/*
 * Keeps one temporary directory for the whole process, held in a static inside FuzzSandbox. The
 * other functions get the path through that call, so whichever runs first creates the directory.
 */
#include "fuzz/sandbox.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace tome {

const std::string& FuzzSandbox() {
  // Never freed: the exit handler below still needs it.
  static const std::string& path = *new std::string([] {
    std::string pattern = (fs::temp_directory_path() / "tome-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real path from here on.
    if (!mkdtemp(pattern.data())) std::abort();
    fs::current_path(pattern);
    setenv("PATH", pattern.c_str(), 1);
    setenv("TOME_PRINTER", (pattern + "/printer.out").c_str(), 1);
    // The sandbox goes when the process ends normally.
    std::atexit([] { fs::remove_all(FuzzSandbox()); });
    return pattern;
  }());
  return path;
}

void WriteSandboxFile(const std::string& name, const std::string& bytes) {
  std::ofstream(fs::path(FuzzSandbox()) / name, std::ios::binary | std::ios::trunc) << bytes;
}

void ClearSandbox(const std::vector<std::string>& keep) {
  std::error_code ec;
  // With ec, a directory that cannot be opened gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator(FuzzSandbox(), ec)) {
    const std::string name = entry.path().filename().string();
    bool kept = false;
    for (const std::string& k : keep) kept = kept || k == name;
    if (!kept) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace tome
