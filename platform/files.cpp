#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tome {

namespace {

char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameNameIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size() || FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return i == b.size();
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `directory` ("" is the current directory) that names a
// regular file `name` (or what `wanted` asks for) without regard to case;
// the first in byte order when several do, so the answer never depends on
// the order of the directory.
std::string FindIgnoringCase(const std::string& directory, const std::string& name,
                             bool (*wanted)(const std::string&) = RegularFileExists) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string best;
  while (const dirent* entry = readdir(dir)) {
    if (!SameNameIgnoringCase(entry->d_name, name)) continue;
    if (!best.empty() && best < entry->d_name) continue;
    if (wanted(Join(directory, entry->d_name))) best = entry->d_name;
  }
  closedir(dir);
  return best.empty() ? "" : Join(directory, best);
}

// A directory path with each of its parts matched as a file name is: the
// exact name first, else without regard to case. Empty when a part is not
// there.
std::string FindDirectory(const std::string& path) {
  std::string found = path.starts_with('/') ? "/" : "";
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const std::string exact = Join(found, part);
    found = part == "." || part == ".." || IsDirectory(exact)
                ? exact
                : FindIgnoringCase(found, part, IsDirectory);
    if (found.empty()) return "";
  }
  return found.empty() || found.ends_with('/') ? found : found + "/";
}

// The directories that exist, each once (by device and inode), in order.
std::vector<std::string> DistinctDirectories(const std::vector<std::string>& directories) {
  std::vector<std::string> distinct;
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (const std::string& directory : directories) {
    struct stat st;
    if (stat(directory.empty() ? "." : directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      continue;
    }
    std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    distinct.push_back(directory);
  }
  return distinct;
}

}  // namespace

bool RegularFileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string GetEnvironment(const std::string& name) {
  std::string upper;
  for (char c : name) upper += FoldCase(c);
  const char* value = std::getenv(upper.c_str());
  return value ? value : "";
}

std::vector<std::string> SplitDirectoryList(const std::string& directoryList) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= directoryList.size()) {
    size_t end = directoryList.find_first_of(";:", start);
    if (end == std::string::npos) end = directoryList.size();
    entries.push_back(directoryList.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::string SearchFileInDirectories(const std::vector<std::string>& directories,
                                    const std::string& fileName, bool anyCase) {
  if (fileName.empty()) return "";
  for (const std::string& directory : DistinctDirectories(directories)) {
    std::string exact = Join(directory, fileName);
    if (RegularFileExists(exact)) return exact;
    if (!anyCase) continue;
    std::string found = FindIgnoringCase(directory, fileName);
    if (!found.empty()) return found;
  }
  return "";
}

bool FileInDirectories(const std::vector<std::string>& directories, const std::string& fileName) {
  if (fileName.empty()) return false;
  for (const std::string& directory : DistinctDirectories(directories)) {
    if (RegularFileExists(Join(directory, fileName))) return true;
  }
  return !SearchFileInDirectories(directories, fileName).empty();
}

std::string SearchFileOnList(const std::string& directoryList, const std::string& fileName) {
  // A name with a directory in it is looked up there alone; the directory's
  // parts are matched as the name is.
  size_t slash = fileName.rfind('/');
  if (slash != std::string::npos) {
    std::string directory = FindDirectory(fileName.substr(0, slash + 1));
    if (directory.empty()) return "";
    return SearchFileInDirectories({directory}, fileName.substr(slash + 1));
  }
  return SearchFileInDirectories(SplitDirectoryList(directoryList), fileName);
}

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  std::string whole = path;
  if (path[0] != '/') {
    std::string here(256, '\0');
    while (getcwd(here.data(), here.size()) == nullptr) {
      if (errno != ERANGE) return path;
      here.resize(here.size() * 2);
    }
    whole = here.c_str() + std::string("/") + path;
  }
  // Lexically tidy: no empty or "." parts, ".." takes the part before it
  // (none above the root); a final slash stays.
  std::vector<std::string> parts;
  size_t start = 1;
  while (start <= whole.size()) {
    size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string tidy;
  for (const std::string& part : parts) tidy += "/" + part;
  if (tidy.empty() || (whole.back() == '/' && !parts.empty())) tidy += "/";
  return tidy;
}

InputFile::~InputFile() {
  Close();
}

bool InputFile::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  failed_ = false;
  length_ = 0;
  next_ = 0;
  return true;
}

int InputFile::ReadByte() {
  if (fd_ < 0 || failed_) return -1;
  if (next_ == length_) {
    ssize_t n;
    do {
      n = read(fd_, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;
    if (n <= 0) return -1;
    length_ = static_cast<int>(n);
    next_ = 0;
  }
  return buffer_[next_++];
}

size_t InputFile::Read(char* out, size_t size) {
  if (fd_ < 0 || failed_ || size == 0) return 0;
  if (next_ < length_) {  // what ReadByte left in the buffer comes first
    const size_t n = std::min(size, static_cast<size_t>(length_ - next_));
    std::memcpy(out, buffer_ + next_, n);
    next_ += static_cast<int>(n);
    return n;
  }
  ssize_t n;
  do {
    n = read(fd_, out, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) failed_ = true;
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void InputFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  length_ = 0;
  next_ = 0;
}

namespace {

// A file opened for reading `length` bytes at `offset`, or -1 when it cannot
// be opened, is not a regular file or is shorter.
int OpenRange(const std::string& path, uint64_t offset, uint64_t length) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || offset > static_cast<uint64_t>(st.st_size) ||
      length > static_cast<uint64_t>(st.st_size) - offset) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads all of `out` at `offset` of an open file; false when it ends first.
bool ReadAt(int fd, uint64_t offset, std::span<uint8_t> out) {
  uint64_t done = 0;
  while (done < out.size()) {
    ssize_t n = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool ReadFileRangeInto(const std::string& path, uint64_t offset, std::span<uint8_t> out) {
  const int fd = OpenRange(path, offset, out.size());
  if (fd < 0) return false;
  const bool read = ReadAt(fd, offset, out);
  close(fd);
  return read;
}

bool ReadFileRangeInPieces(const std::string& path, uint64_t offset, uint64_t length,
                           const std::function<void(std::span<const uint8_t>)>& take) {
  const int fd = OpenRange(path, offset, length);
  if (fd < 0) return false;
  uint8_t buffer[4096];
  bool read = true;
  for (uint64_t done = 0; read && done < length;) {
    const std::span<uint8_t> piece(buffer, std::min<uint64_t>(sizeof buffer, length - done));
    read = ReadAt(fd, offset + done, piece);
    if (read) take(piece);
    done += piece.size();
  }
  close(fd);
  return read;
}

std::shared_ptr<const uint8_t> MapFileRange(const std::string& path, uint64_t offset,
                                            uint64_t length) {
  if (length == 0) return nullptr;
  const int fd = OpenRange(path, offset, length);
  if (fd < 0) return nullptr;
  // A mapping starts at a page boundary; the range lies `lead` bytes into it.
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  const uint64_t lead = offset % page;
  const size_t size = static_cast<size_t>(lead + length);
  void* start = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset - lead));
  close(fd);
  if (start == MAP_FAILED) return nullptr;
  return std::shared_ptr<const uint8_t>(static_cast<const uint8_t*>(start) + lead,
                                        [start, size](const uint8_t*) { munmap(start, size); });
}

std::optional<std::vector<uint8_t>> ReadFileRange(const std::string& path, uint64_t offset,
                                                  uint64_t length) {
  const std::optional<uint64_t> size = FileSize(path);
  if (!size || offset > *size || length > *size - offset) return std::nullopt;
  std::vector<uint8_t> bytes(length);
  if (!ReadFileRangeInto(path, offset, bytes)) return std::nullopt;
  return bytes;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

std::string OwnExecutablePath() {
  std::string self(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    if (n < 0) break;
    if (static_cast<size_t>(n) < self.size()) return self.substr(0, static_cast<size_t>(n));
    self.resize(self.size() * 2);
  }
  // Without /proc: the name the program was started by, which the kernel
  // keeps; a relative one is taken from the directory it was started in.
  const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return started && *started ? FullPath(started) : "";
}

}  // namespace tome
