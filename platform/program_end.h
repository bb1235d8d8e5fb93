// What must not outlive the program: one file and one process it started,
// both dealt with from the signal handlers that end it; and the check that a
// name still stands for a file.
#pragma once

#include <sys/types.h>

#include <string>

namespace tome {

// Whether the name `path` stands for the file `device`, `inode` (a link
// never does); safe in a signal handler.
bool NameHolds(const char* path, dev_t device, ino_t inode);

// A file that must not outlive the program (the swap file while it exists),
// open as `fd`: every signal that ends the program and can be caught
// deletes it, and so does an exit handler that calls RemoveFileAtEndNow,
// as long as its name still stands for that file. ForgetRemoveAtEnd lets
// it be. RemoveFileAtEndNow deletes it at once and forgets it; it is safe
// in a signal handler.
void RemoveAtEnd(const std::string& path, int fd);
void ForgetRemoveAtEnd();
void RemoveFileAtEndNow();

// A process started by this program that must not outlive it (a linked
// program while it runs, a print command during a job). When a signal ends
// this program, EndChildAtEndNow passes that signal on to a linked program,
// or ends a print command's process group as cancelling a job does
// (SIGTERM, then SIGKILL for what is left), and waits a moment for it to
// end. ForgetChildAtEnd lets it be once it has ended. Safe in a signal
// handler.
enum class ChildKind { Program, CommandGroup };
void EndChildAtEnd(pid_t pid, ChildKind kind);
void ForgetChildAtEnd();
void EndChildAtEndNow(int signal);

}  // namespace tome
