// A private working directory for harnesses whose code under test reads and
// writes files: made once per process, it becomes the current directory and
// the whole PATH, so every name the input can form stays inside it.
#pragma once

#include <string>
#include <vector>

namespace tome {

// The sandbox's path (made and entered on the first call).
const std::string& FuzzSandbox();
// Writes a file of the sandbox.
void WriteSandboxFile(const std::string& name, const std::string& bytes);
// Removes every entry of the sandbox except those named.
void ClearSandbox(const std::vector<std::string>& keep);

}  // namespace tome
