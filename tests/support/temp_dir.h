// A fresh temporary directory for a test, removed with all it holds when
// the object goes; and whole files read and written for checking results.
#pragma once

#include <string>

namespace tome {

class TempDir {
 public:
  // Makes <temporary directory>/<prefix>-XXXXXX; path() is empty if it failed.
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A name inside the directory.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadTestFile(const std::string& path);
// Writes (creates or truncates) a file with exactly these bytes.
void WriteTestFile(const std::string& path, const std::string& bytes);

}  // namespace tome
