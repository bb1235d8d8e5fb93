/*
 * Runs a command through popen, drains its output to end of file, then takes the exit status from
 * pclose.
 */
#include "tests/support/run_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace tome {

RunResult RunCommand(const std::string& command) {
  RunResult run;
  FILE* pipe = popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // A command killed by a signal has no exit code.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tome
