/*
 * Builds the viewer from the bottom up, each layer on a reference to the one below (platform,
 * screen layer, viewer state), so a terminal that cannot be opened ends the call before any of the
 * others exists.
 */
#include "programs/show_book.h"

#include <cstdio>
#include <memory>

#include "launch/swap_layer.h"
#include "output/output_commands.h"
#include "platform/printer.h"
#include "platform/terminal_platform.h"
#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace tome {

int ShowBook(BookImage& image, const std::vector<std::string>& args) {
  // The printer is opened once, before the terminal is taken over.
  std::unique_ptr<Printer> printer = Printer::FromEnvironment();

  std::string error;
  std::unique_ptr<TerminalPlatform> platform = TerminalPlatform::Open(error);
  if (!platform) {
    std::fprintf(stderr, "tome: %s\n", error.c_str());
    return 1;
  }

  SwapInit();
  ScreenLayer screen(*platform);
  InitScreenLayer(screen);
  ViewerState viewer(screen, image);
  // Only borrowed: `printer` keeps ownership and, declared first, outlives the viewer.
  viewer.printer = printer.get();
  BindOutputCommands(viewer);
  RunViewer(viewer, args);
  platform->EndProgram(0);
  return 0;
}

}  // namespace tome
