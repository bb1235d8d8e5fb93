// Running a shell command in a test and keeping what it printed.
#pragma once

#include <string>

namespace tome {

struct RunResult {
  int status = -1;     // the exit code, or -1 when it did not exit normally
  std::string output;  // standard output and standard error
};

// Runs a shell command with standard input from /dev/null and its standard
// error joined to its output.
RunResult RunCommand(const std::string& command);

}  // namespace tome
