// tomebind: compiles a book source into a book image or a book executable,
// and shows what a compiled book holds.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/book_dumper.h"
#include "tools/book_output.h"

namespace {

namespace fs = std::filesystem;
using namespace tome;

constexpr char kUsage[] =
    "Usage: tomebind SOURCE [-o OUTPUT] [--image] [--viewer PATH] [--stats]\n"
    "       tomebind --dump FILE\n"
    "\n"
    "Compiles a book source (see docs/book-source.md) into a stand-alone book\n"
    "program: the tome viewer with the book in place of its built-in one.\n"
    "OUTPUT defaults to the source's name without its .tome ending.\n"
    "\n"
    "  -o, --output OUTPUT  the file to write\n"
    "      --image          write only the book image (166,880 bytes)\n"
    "      --viewer PATH    the viewer to hold the book (default: the tome\n"
    "                       beside tomebind)\n"
    "      --stats          report the lines and the stored size\n"
    "      --dump FILE      show a book image or book program as text\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n";

// An empty string stands for an option not given; the later defaults and the choice between
// dumping and compiling rest on that.
struct Options {
  std::string source, output, viewer, dump;
  bool image = false, stats = false;
};

// Returns 2, which tells a wrong command line from a failed dump or compilation, which give 1.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tomebind: %s\n(tomebind --help shows the usage)\n", message.c_str());
  return 2;
}

// Parses the command line; returns -1 to go on, else the exit code.
int ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read it again as an option or source. At the end of the list it leaves `into` alone.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("tomebind %s\n", TOME_VERSION);
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(o.output)) return UsageError(arg + " needs a file name");
    } else if (arg == "--viewer") {
      if (!value(o.viewer)) return UsageError("--viewer needs a path");
    } else if (arg == "--dump") {
      if (!value(o.dump)) return UsageError("--dump needs a file name");
    } else if (arg == "--image") {
      o.image = true;
    } else if (arg == "--stats") {
      o.stats = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and is taken as a source name.
      return UsageError("unknown option " + arg);
    } else if (o.source.empty()) {
      o.source = arg;
    } else {
      return UsageError("one source file at a time");
    }
  }
  if (!o.dump.empty()) return o.source.empty() ? -1 : UsageError("--dump takes no source");
  if (o.source.empty()) return UsageError("no source file given");
  if (o.output.empty()) {
    const fs::path source(o.source);
    // Without this ending there is nothing to take off: a source named `guide` would give itself
    // as the output.
    if (source.extension() != ".tome") return UsageError("name the output with -o");
    // The directory is kept: `docs/guide.tome` gives `docs/guide`, or `docs/guide.img` with
    // --image.
    o.output = fs::path(source).replace_extension(o.image ? ".img" : "").string();
  }
  std::error_code ec;
  // Compares the files themselves rather than their names, so another spelling or a link to the
  // source is caught too. An output that does not exist yet only sets `ec`, and parsing goes on.
  if (fs::equivalent(o.source, o.output, ec))
    return UsageError("the output would overwrite the source");
  return -1;
}

int Dump(const std::string& path) {
  BookImage image;
  std::string what, error;
  if (!ReadBookFile(path, image, what, error)) {
    std::fprintf(stderr, "tomebind: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %s\n", path.c_str(), what.c_str());
  // Written with fputs because the book's text may hold percent signs, which printf would read as
  // formats.
  std::fputs(DumpBook(image).c_str(), stdout);
  return 0;
}

int Compile(const Options& o) {
  // Filled by position, so the order here must follow that of BookOutput.
  BookOutput request{o.source, o.output, o.image, o.viewer};
  if (request.viewer.empty())
    request.viewer = (fs::path(OwnExecutablePath()).parent_path() / "tome").string();
  // Filled by WriteBook, and read only after it has succeeded.
  CompileStats stats;
  std::string message;
  if (!WriteBook(request, message, &stats)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  if (o.stats) {
    const double ratio = TextRatio(stats);
    // The ratio is a fraction: 0.625 is shown as 62.5%.
    std::printf(
        "%s: %d text lines, %d picture lines, %zu bytes stored; text %zu -> %zu bytes "
        "(%.1f%%)\n",
        o.output.c_str(), stats.textLines, stats.pictureLines, stats.storedBytes,
        stats.plainTextBytes, stats.storedTextBytes, 100.0 * ratio);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Zero ends the program too, as after --help; only -1 goes on to the work.
  if (const int code = ParseArguments(argc, argv, options); code >= 0) return code;
  return options.dump.empty() ? Compile(options) : Dump(options.dump);
}
