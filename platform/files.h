// Files and the environment, as the layers above need them from the
// operating system (the DOS file, environment and directory services).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tome {

// The value of an environment variable; the name is upper-cased first, as DOS
// does ("path" finds PATH). Empty when it is not set.
std::string GetEnvironment(const std::string& name);

// The entries of a directory list such as ".;" + PATH, in order: on this
// platform they are separated by ";" or ":" (PATH uses ":"). Empty entries
// are kept (as "").
std::vector<std::string> SplitDirectoryList(const std::string& directoryList);

// Searches directories in order for a file, each directory once (two
// entries that name the same directory, by device and inode, count as one;
// "" is the current directory). In each directory a name that matches
// exactly is taken first, else an entry that matches without regard to
// case. Returns the path found (directory joined with the entry's own
// name), or an empty string. Only regular files are found. With `anyCase`
// false only a name that matches exactly is found.
std::string SearchFileInDirectories(const std::vector<std::string>& directories,
                                    const std::string& fileName, bool anyCase = true);

// Whether SearchFileInDirectories would find the file. Where one of the
// directories holds the exact name no directory is read, so this is cheap
// in the usual case.
bool FileInDirectories(const std::vector<std::string>& directories, const std::string& fileName);

// SearchFileInDirectories over a directory list (an empty entry is the
// current directory). A name with a directory in it is looked up there alone,
// its directories matched as the name is (exactly first, else without regard
// to case).
std::string SearchFileOnList(const std::string& directoryList, const std::string& fileName);

// True when the name stands for a regular file (through links). A file that
// may not be read counts too; a directory or a device does not.
bool RegularFileExists(const std::string& path);

// The absolute form of a path (without resolving links).
std::string FullPath(const std::string& path);

// A file read byte by byte, as a DOS text file is read. Opening refuses
// anything but a regular file.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Open(const std::string& path);
  // The next byte, or -1 at the end of the file or after a read error.
  int ReadByte();
  // Up to `size` further bytes into `out`: how many, 0 at the end of the
  // file or after a read error.
  size_t Read(char* out, size_t size);
  bool Failed() const { return failed_; }  // a read error happened
  void Close();

 private:
  int fd_ = -1;
  bool failed_ = false;
  uint8_t buffer_[4096];
  int length_ = 0;
  int next_ = 0;
};

// Reads `length` bytes at `offset` of a file; nullopt when the file cannot
// be read or is shorter.
std::optional<std::vector<uint8_t>> ReadFileRange(const std::string& path, uint64_t offset,
                                                  uint64_t length);
// The same into `out` (its size is the length); false when the file cannot
// be read or is shorter.
bool ReadFileRangeInto(const std::string& path, uint64_t offset, std::span<uint8_t> out);

// Reads `length` bytes at `offset` of a file through a small buffer, handing
// them to `take` piece by piece, in order; false when the file cannot be read
// or is shorter (`take` may have had some pieces by then).
bool ReadFileRangeInPieces(const std::string& path, uint64_t offset, uint64_t length,
                           const std::function<void(std::span<const uint8_t>)>& take);

// `length` bytes at `offset` of a file mapped read-only (a private mapping,
// its pages read from the file as they are first touched), unmapped when the
// last copy of the pointer goes; null when the file cannot be mapped or is
// shorter. The file must not be shortened while it is mapped.
std::shared_ptr<const uint8_t> MapFileRange(const std::string& path, uint64_t offset,
                                            uint64_t length);

// The size of a file in bytes, or nullopt.
std::optional<uint64_t> FileSize(const std::string& path);

// The path of the running program's own executable file.
std::string OwnExecutablePath();

}  // namespace tome
