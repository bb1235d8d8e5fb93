#include "launch/swap_layer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/end_removal.h"
#include "platform/process.h"

namespace tome {

namespace {

constexpr size_t kCommandTailMax = 126;

// The directory part of a path, for the free-space question.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool SwapPrepare(SwapState& s, std::span<const uint8_t> area, const std::string& path) {
  if (s.emsInUse || s.swapFileInUse) return false;
  s.swapBytes = static_cast<int32_t>(std::min<size_t>(area.size(), INT32_MAX));
  s.swapStart = area.data();
  if (s.swapBytes <= 0) return false;
  // Expanded memory (EmsPresent) is never there: the file is the only place.
  if (path.empty()) return false;
  s.swapFilePath = path;
  if (FreeBytesAt(DirectoryOf(path)) <= s.swapBytes) return false;
  s.swapHandle = CreateSwapFile(path);
  s.swapFileInUse = s.swapHandle >= 0;
  if (s.swapFileInUse) RemoveAtEnd(path, s.swapHandle);
  return s.swapFileInUse;
}

uint16_t SwapExec(SwapState& s, Platform& platform, const std::string& path,
                  const std::string& parameters) {
  const size_t bytes = static_cast<size_t>(s.swapBytes);
  if (!s.swapFileInUse || !WriteSwapFile(s.swapHandle, s.swapStart, bytes)) return 1;

  // The parameters are cut as a command tail is; the path is not, since a
  // cut path would name another file.
  uint16_t result = RunProgram(path, parameters.substr(0, kCommandTailMax));

  // Bring the image back and check it against what memory holds.
  std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[bytes]);
  if (!image) platform.EndProgram(kExitNoMemory);
  if (!ReadSwapFile(s.swapHandle, image.get(), bytes) ||
      std::memcmp(image.get(), s.swapStart, bytes) != 0) {
    platform.EndProgram(kExitSwapFile);
  }
  return result;
}

void SwapRelease(SwapState& s) {
  if (s.emsInUse) {
    s.emsInUse = false;
  } else if (s.swapFileInUse) {
    ForgetRemoveAtEnd();
    DiscardSwapFile(s.swapHandle, s.swapFilePath);
    s.swapHandle = -1;
    s.swapFileInUse = false;
  }
}

void SwapInit() {
  static bool installed = false;
  if (!installed) installed = std::atexit(SwapExitHook) == 0;
}

void SwapExitHook() {
  RemoveFileAtEndNow();
}

}  // namespace tome
