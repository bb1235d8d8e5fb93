// The program's entry: the book first, then the terminal, then the viewer.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/book_loader.h"
#include "launch/swap_layer.h"
#include "output/output_commands.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/terminal_platform.h"
#include "screen/screen_init.h"
#include "screen/screen_layer.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace {

constexpr char kUsage[] =
    "Usage: tome [SCHEME]\n"
    "\n"
    "Shows the book this program carries, full-screen in the terminal (at\n"
    "least 80 columns and 24 rows). F1 or H shows the keys, M the contents,\n"
    "Q quits.\n"
    "\n"
    "  SCHEME         the colour scheme to start in, 0 to 18 (1: the book's own)\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n";

// Answers --help (-h) and --version (as the first argument) on standard output;
// false for every other command line, which the viewer takes.
bool AnswerInformationOption(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
  } else if (first == "--version") {
    std::printf("tome %s\n", TOME_VERSION);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tome;

  if (AnswerInformationOption(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;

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
  BindOutputCommands(viewer);
  RunViewer(viewer, std::vector<std::string>(argv + 1, argv + argc));
  platform->EndProgram(0);
}
