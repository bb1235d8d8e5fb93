// Small programs for the tests of program launch: a fresh directory of
// shell scripts, with PATH, TMPDIR and the current directory set for the
// test and put back afterwards.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace tome {

// An environment variable set for a test's lifetime, then put back.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const std::string& value) : name_(name) {
    if (const char* found = std::getenv(name)) old_ = found;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ProgramFiles {
 public:
  ProgramFiles() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tome-programs-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) root = pattern;
    std::filesystem::create_directory(root + "/swap");
  }
  ~ProgramFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ProgramFiles(const ProgramFiles&) = delete;
  ProgramFiles& operator=(const ProgramFiles&) = delete;

  // Writes a file under the root (its directories made), executable or not.
  std::string Write(const std::string& relative, const std::string& text, bool executable = true) {
    std::filesystem::path path = std::filesystem::path(root) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path.string();
  }
  // A shell script (the body after "#!/bin/sh").
  std::string Script(const std::string& relative, const std::string& body) {
    return Write(relative, "#!/bin/sh\n" + body + "\n");
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(std::filesystem::path(root) / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(root) / relative);
  }
  std::string SwapDir() const { return root + "/swap"; }

  std::string root;
};

// The current directory changed for a test's lifetime.
class DirectoryOverride {
 public:
  explicit DirectoryOverride(const std::string& directory) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~DirectoryOverride() { std::filesystem::current_path(old_); }
  DirectoryOverride(const DirectoryOverride&) = delete;
  DirectoryOverride& operator=(const DirectoryOverride&) = delete;

 private:
  std::filesystem::path old_;
};

// Whether the process `pid` is gone (or a zombie, which runs no more)
// within `timeoutMs`.
inline bool ProcessEnds(int pid, int timeoutMs = 3000) {
  for (int waited = 0;; waited += 10) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (!stat || close == std::string::npos || text.substr(close + 2, 1) == "Z") return true;
    if (waited >= timeoutMs) return false;
    usleep(10000);
  }
}

// Runs `body` in a child process and waits for it; the signal that ended
// it, or 0 when it exited.
template <typename Body>
int EndingSignalOf(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace tome
