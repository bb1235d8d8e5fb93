// The swap layer: the viewer's image put aside in a swap file while another
// program runs, and brought back afterwards.
//
// On this platform the other program does not share the viewer's memory, so
// nothing needs to leave memory: the swap area is written to the swap file,
// the program runs, and the file is read back, checked against memory and
// deleted. There is no expanded memory. When the image cannot be brought
// back the program ends with exit code 255 (no memory to read it into) or
// 254 (the file cannot be read back whole, or differs); 253, the expanded
// memory's code, cannot happen.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"

namespace tome {

constexpr int kExitNoMemory = 255, kExitSwapFile = 254, kExitEms = 253;

struct SwapState {
  bool emsAllowed = true;              // expanded memory may be used
  int32_t swapBytes = 0;               // bytes of the swap area
  bool emsInUse = false;               // expanded-memory pages are reserved (never here)
  bool swapFileInUse = false;          // the swap file exists and is open
  int swapHandle = -1;                 // descriptor of the open swap file
  std::string swapFilePath;            // its full name
  const uint8_t* swapStart = nullptr;  // the swap area, swapBytes long
};

// Sizes the swap area and reserves the swap file at `path`; true when the
// swap can go ahead. Refuses while a reservation is held.
bool SwapPrepare(SwapState& s, std::span<const uint8_t> area, const std::string& path);
// Saves the image, runs the program, brings the image back. Returns 0, the
// loader's code, or 1 when the image could not be saved.
uint16_t SwapExec(SwapState& s, Platform& platform, const std::string& path,
                  const std::string& parameters);
// Closes and deletes the swap file.
void SwapRelease(SwapState& s);
// Installs SwapExitHook among the exit handlers; once, at start.
void SwapInit();
// Deletes a swap file still there when the program ends.
void SwapExitHook();

// Expanded memory: none on this platform.
inline bool EmsPresent() {
  return false;
}

}  // namespace tome
