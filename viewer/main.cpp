// The program's entry: the book first, then the terminal, then the viewer.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/book_loader.h"
#include "launch/swap_layer.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/terminal_platform.h"
#include "screen/screen_layer.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

int main(int argc, char** argv) {
  using namespace tome;

  // A damaged book, or one that cannot be read, ends the program before the
  // terminal is touched.
  BookImage image = BookImage::InPlace(tome_builtin_book);
  const LoadResult loaded = LoadBook(OwnExecutablePath(), image);
  if (loaded == LoadResult::Damaged || loaded == LoadResult::Unreadable) {
    std::fprintf(stderr, "%s\n",
                 loaded == LoadResult::Damaged ? kDamagedBookMessage : kUnreadableProgramMessage);
    return 1;
  }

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
  viewer.printer = printer.get();
  RunViewer(viewer, std::vector<std::string>(argv + 1, argv + argc));
  platform->EndProgram(0);
}
