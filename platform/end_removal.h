// The one file that must not outlive the program, and the check that a
// name still stands for a file, both safe in a signal handler.
#pragma once

#include <sys/types.h>

#include <string>

namespace tome {

// Whether the name `path` stands for the file `device`, `inode` (a link
// never does).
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

}  // namespace tome
