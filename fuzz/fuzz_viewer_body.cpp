// The whole viewer on the test double: a book image, a key script and a
// HELP.DOC, all taken from the input.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "book/book_loader.h"
#include "fuzz/fuzz_image.h"
#include "fuzz/harnesses.h"
#include "fuzz/sandbox.h"
#include "output/output_commands.h"
#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "tests/support/fake_platform.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace tome {

namespace {

constexpr Adapter kAdapters[] = {Adapter::VgaColour, Adapter::VgaMono,    Adapter::EgaColour,
                                 Adapter::EgaMono,   Adapter::McgaColour, Adapter::Mda,
                                 Adapter::Cga,       Adapter::McgaMono};
constexpr int kStartRows[] = {25, 43, 50};
constexpr int kMaxPatches = 64;
constexpr uint8_t kScanFollows = 0x00, kResizeFollows = 0xFF;

// Pushes the key script. Keys that would reach outside the sandbox are left
// out: "/" (so that a typed file name stays in the current directory) and X
// (a link line names any program, and running it is not this harness's job).
int PushKeys(FakePlatform& fake, FuzzInput& in, size_t length) {
  int maxRows = 0;
  const size_t end = std::min(in.next + length, in.size);
  while (in.next < end) {
    const uint8_t byte = in.Byte();
    if (byte == kScanFollows) {
      fake.PushScan(in.Byte());
    } else if (byte == kResizeFollows) {
      const int rows = 24 + in.Byte() % 27;
      maxRows = std::max(maxRows, rows);
      fake.PushResize(rows);
    } else if (byte != '/' && byte != 'X' && byte != 'x') {
      fake.PushChar(byte);
    }
  }
  return maxRows;
}

}  // namespace

// Input: adapter and rows (1 byte), colour argument (1 byte: 255 none, else
// its number), key script length (LE16), HELP.DOC length (LE16), a patch
// count k (up to 64) and k patches of the descriptor (LE16 offset, value),
// the key script, HELP.DOC, and the image's bytes as for the line readers;
// with none, the built-in book. Invariants: the run ends when the script
// does (libFuzzer reports a hang) and no cell outside the screen is written.
std::string RunViewerScript(const uint8_t* data, size_t size) {
  FuzzSandbox();
  FuzzInput in{data, size};
  const uint8_t setup = in.Byte();
  const uint8_t colour = in.Byte();
  const uint16_t keyLength = in.Word(), helpLength = in.Word();
  const int patches = std::min<int>(in.Byte(), kMaxPatches);
  std::pair<uint16_t, uint8_t> patch[kMaxPatches];
  for (int i = 0; i < patches; ++i) {
    patch[i].first = static_cast<uint16_t>(in.Word() % kDescriptorSize);
    patch[i].second = in.Byte();
  }

  const Adapter adapter = kAdapters[setup % std::size(kAdapters)];
  const bool tall = adapter == Adapter::VgaColour || adapter == Adapter::VgaMono;
  const int startRows = tall ? kStartRows[(setup >> 3) % std::size(kStartRows)] : 25;
  auto fake = std::make_unique<FakePlatform>(adapter, startRows);
  const int resizedRows = PushKeys(*fake, in, keyLength);
  const size_t helpEnd = std::min<size_t>(in.next + helpLength, in.size);
  WriteSandboxFile("HELP.DOC", std::string(data + in.next, data + helpEnd));
  in.next = helpEnd;

  auto image = std::make_unique<BookImage>();
  if (in.Left() >= kFuzzImageHeaderSize) {
    uint8_t textAttr = 0;
    int listed = 0;
    BuildFuzzImage(in, *image, textAttr, listed);
  } else {
    std::memcpy(image->bytes.data(), tome_builtin_book,
                std::min<size_t>(tome_builtin_book_size, kImageSize));
  }
  for (int i = 0; i < patches; ++i) image->SetByte(patch[i].first, patch[i].second);

  std::vector<std::string> args;
  if (colour != 255) args.push_back(std::to_string(colour));
  {
    ScreenLayer screen(*fake);
    InitScreenLayer(screen);
    ViewerState viewer(screen, *image);
    BindOutputCommands(viewer);
    try {
      RunViewer(viewer, args);
    } catch (const ProgramEnded&) {
    } catch (const NoMoreKeys&) {
    }
  }
  ClearSandbox({"HELP.DOC"});

  // Start-up's mode set blanks the whole of screen memory; rows that were
  // never on the screen must still be blank.
  const ScreenMemory& m = fake->Screen();
  const int used = std::max({startRows, resizedRows, m.rows});
  for (int row = used + 1; row <= kMaxScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (m.Char(column, row) != ' ' || m.Attr(column, row) != 0x07)
        return "a cell below the screen was written (row " + std::to_string(row) + ")";
  return "";
}

}  // namespace tome
