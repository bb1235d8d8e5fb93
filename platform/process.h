// Running another program, and the files the swap layer keeps while it runs,
// as the launch layer needs them from the operating system (the DOS program
// loader and the file services around it).
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tome {

// DOS result codes of a program start.
constexpr uint16_t kDosFileNotFound = 2, kDosPathNotFound = 3, kDosAccessDenied = 5,
                   kDosNotEnoughMemory = 8, kDosBadFormat = 11, kDosGeneralFailure = 31;

// The parameters of a program as its argument list: split at blanks, runs
// of blanks giving no empty arguments.
std::vector<std::string> SplitParameters(const std::string& parameters);

// The signal dispositions while another program has the terminal, as
// system() sets them: Ctrl+C and Ctrl+\ are ignored, SIGCHLD is blocked,
// and every other signal that ends this program (one ignored now aside)
// removes the file registered with RemoveAtEnd first. The dispositions and
// mask found come back when it ends; instances nest.
class ProgramRunSignals {
 public:
  ProgramRunSignals();
  ~ProgramRunSignals();
  ProgramRunSignals(const ProgramRunSignals&) = delete;
  ProgramRunSignals& operator=(const ProgramRunSignals&) = delete;

 private:
  struct sigaction found_[NSIG] = {};
  bool changed_[NSIG] = {};
  sigset_t mask_;
};

// Starts the program at `path` directly, never through a shell, with
// `parameters` split at blanks after its own path; it gets the terminal as
// standard input, output and error, the environment of this program, and
// the signal dispositions and mask found when this program started. Waits
// for it to end under ProgramRunSignals, as system() does. Returns 0 when
// the program ran, whatever its exit code or the signal that ended it,
// else the DOS code of the failure to start.
uint16_t RunProgram(const std::string& path, const std::string& parameters);

// Replaces this program with the one at `path`, run with the arguments
// `argv` (argv[0] first; nullptr after the last) and this environment.
// Returns only when it cannot be run, with the reason (strerror).
std::string ReplaceProgram(const std::string& path, char** argv);

// What a directory search with any attributes tells of a name. Links are
// not followed: a link is a name that exists, and not a regular file.
struct FileFacts {
  bool exists = false;
  bool regularFile = false;
  bool ownFile = false;  // a regular file owned by the user running this program
  Date date;             // the day of its last change, local time
};
FileFacts LookUpName(const std::string& path);

// Deletes a file (never what a link points to); false when it could not.
bool DeleteFile(const std::string& path);

// The bytes free for this user on the file system holding `directory`, or
// -1 when it cannot be asked.
int64_t FreeBytesAt(const std::string& directory);

// The swap file: made new, never over an existing name nor through a link,
// readable and writable by its owner alone. The descriptor, or -1.
int CreateSwapFile(const std::string& path);
// Writes `count` bytes at the start of the file, in chunks of 32,768; false
// on an error or a short write.
bool WriteSwapFile(int fd, const uint8_t* bytes, size_t count);
// Reads `count` bytes from the start of the file; false on an error or a
// short read.
bool ReadSwapFile(int fd, uint8_t* bytes, size_t count);
// Closes the swap file and deletes it, if the name still stands for the
// file that was opened.
void DiscardSwapFile(int fd, const std::string& path);

}  // namespace tome
