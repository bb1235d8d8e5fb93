// The one process started by this program that must not outlive it, safe
// to end from a signal handler.
#pragma once

#include <sys/types.h>

namespace tome {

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
