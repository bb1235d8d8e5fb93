/*
 * Writes a list of byte pieces to a file through a temporary one. The temporary sits in the
 * target's own directory so that the rename stays within one file system. One flag, `ok`, carries
 * the first failure past the remaining steps to the cleanup at the end.
 */
#include "tools/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace tome {

namespace {

namespace fs = std::filesystem;

// Creates a file of a new name in the target's directory ("x" mode: never
// an existing file or link).
std::FILE* CreateTemporary(const fs::path& target, fs::path& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target;
    name += ".tmp" + std::to_string(random() % 1000000);
    if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
    // Only a name already taken is worth another try. For other failures errno is left for the
    // caller's message.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::vector<std::vector<uint8_t>>& pieces,
                     bool executable, std::string& error) {
  const fs::path target(path);
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    error = path + " is a directory";
    return false;
  }
  fs::path temporary;
  std::FILE* f = CreateTemporary(target, temporary);
  if (!f) {
    error = "cannot create a file beside " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  for (const auto& piece : pieces)
    ok = ok && std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
  // fclose comes first in the expression so that it runs even after a failed write; it also
  // reports errors in flushing buffered data.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) error = "cannot write " + temporary.string() + ": " + std::strerror(errno);
  if (ok && executable) {
    const fs::perms current = fs::status(temporary, ec).permissions();
    const auto readBits = static_cast<unsigned>(
        current & (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read));
    // Shifting read bits right by two gives the matching execute bits: 0644 has read bits 0444,
    // which become 0111, making 0755.
    fs::permissions(temporary, static_cast<fs::perms>(readBits >> 2), fs::perm_options::add, ec);
    if (ec) ok = false, error = "cannot make " + path + " executable: " + ec.message();
  }
  if (ok) {
    fs::rename(temporary, target, ec);
    if (ec) ok = false, error = "cannot write " + path + ": " + ec.message();
  }
  if (!ok) fs::remove(temporary, ec);
  return ok;
}

}  // namespace tome
