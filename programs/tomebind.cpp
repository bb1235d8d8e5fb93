// tomebind: compiles a book source into a book image or a book executable,
// and shows what a compiled book holds.
#include <getopt.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/book_dumper.h"
#include "tools/book_output.h"
#include "tools/input_file.h"

namespace {

namespace fs = std::filesystem;
using namespace tome;

// The quotation mark and the ellipsis are spelled as UTF-8 bytes. A hex escape takes in every hex
// digit after it, so the character that follows each must not be one (here a comma and a bracket).
constexpr char kUsage[] =
    "Usage: tomebind SOURCE [-o OUTPUT] [--image] [--viewer PATH] [--markdown] [--translit]\n"
    "                [--stats]\n"
    "       tomebind --dump FILE\n"
    "\n"
    "Compiles a book source into a stand-alone book program: the tome viewer\n"
    "with the book in place of its built-in one. OUTPUT defaults to the\n"
    "source's name without its .tome ending; \"-\" writes to standard output.\n"
    "A SOURCE named *.md or *.markdown is read as a Markdown document.\n"
    "\n"
    "  -o, --output=OUTPUT  the file to write\n"
    "      --image          write only the book image (166,880 bytes)\n"
    "      --viewer=PATH    the viewer to hold the book (default: the tome\n"
    "                       beside tomebind)\n"
    "      --markdown       read SOURCE as Markdown, whatever its name\n"
    "      --translit       replace characters that code page 437 lacks by their\n"
    "                       nearest form (\" for \xE2\x80\x9C, ... for \xE2\x80\xA6)\n"
    "      --stats          report the lines, the stored size and each block\n"
    "      --dump=FILE      write a book image or book program out as a source\n"
    "                       that compiles back to the same book\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "\n";

// Where the guide to the source format is: installed beside the program's
// prefix, else in the source tree it was built from.
std::string SourceGuide() {
  // The parent of the program's own directory is the prefix: /usr/local/bin/tomebind looks for
  // /usr/local/share/doc/tome/book-source.md first.
  const fs::path bin = fs::path(OwnExecutablePath()).parent_path();
  for (const fs::path& guide :
       {bin.parent_path() / "share/doc/tome/book-source.md", fs::path(TOME_DOC_DIR) / "book-source.md",
        fs::path(TOME_SOURCE_DIR) / "docs/book-source.md"}) {
    // With an error code a path that cannot be examined counts as no guide, where the other
    // overload would throw out of --help.
    std::error_code ec;
    if (fs::is_regular_file(guide, ec)) return guide.lexically_normal().string();
  }
  // No guide was found; the help still has a path to print.
  return (fs::path(TOME_DOC_DIR) / "book-source.md").string();
}

// An empty string means "not given", which is why ParseArguments refuses empty option values.
struct Options {
  std::string source, output, viewer, dump;
  bool outputGiven = false, image = false, stats = false, translit = false, markdown = false;
};

// Gives back 2 so that a caller can report and leave in one statement; a compile or dump that
// fails ends with 1 instead.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "tomebind: %s\n(tomebind --help shows the usage)\n", message.c_str());
  return 2;
}

// Parses the command line in the usual getopt_long manner; returns -1 to
// go on, else the exit code.
int ParseArguments(int argc, char** argv, Options& o) {
  // Options without a short letter count from 256, above any character, so they cannot collide
  // with 'o', 'h' or the ':' and '?' that getopt_long returns.
  enum { kImage = 256, kViewer, kStats, kDump, kVersion, kTranslit, kMarkdown };
  static const option kLong[] = {{"output", required_argument, nullptr, 'o'},
                                 {"image", no_argument, nullptr, kImage},
                                 {"viewer", required_argument, nullptr, kViewer},
                                 {"stats", no_argument, nullptr, kStats},
                                 {"dump", required_argument, nullptr, kDump},
                                 {"translit", no_argument, nullptr, kTranslit},
                                 {"markdown", no_argument, nullptr, kMarkdown},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, kVersion},
                                 {nullptr, 0, nullptr, 0}};
  // Silences getopt's own messages, as UsageError words them here. The leading ':' in the option
  // string below makes a missing value come back as ':' and not as '?'.
  opterr = 0;
  optind = 1;
  for (int c; (c = getopt_long(argc, argv, ":o:h", kLong, nullptr)) != -1;) {
    // optind already stands past a long option when it is returned, so this is the argument as
    // typed, kept for the error messages.
    const std::string given = argv[optind - 1];
    switch (c) {
      case 'o':
        o.output = optarg, o.outputGiven = true;
        if (o.output.empty()) return UsageError("-o needs a file name, not an empty one");
        break;
      case kImage:
        o.image = true;
        break;
      case kViewer:
        o.viewer = optarg;
        if (o.viewer.empty()) return UsageError("--viewer needs a path");
        break;
      case kStats:
        o.stats = true;
        break;
      case kTranslit:
        o.translit = true;
        break;
      case kMarkdown:
        o.markdown = true;
        break;
      case kDump:
        o.dump = optarg;
        if (o.dump.empty()) return UsageError("--dump needs a file name");
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        std::printf("The book source format: %s\n", SourceGuide().c_str());
        return 0;
      case kVersion:
        std::printf("tomebind %s\n", TOME_VERSION);
        return 0;
      case ':':
        return UsageError(Quote(given) + " needs a value");
      default:
        // An unknown short option leaves its letter in optopt, so -xh is reported as -x; an
        // unknown long one leaves 0 there and is quoted whole.
        return UsageError("unknown option " + Quote(optopt ? std::string("-") + char(optopt) : given));
    }
  }
  // getopt_long has moved the operands behind the options, so a source may also stand before them,
  // as in "tomebind a.tome --stats".
  for (int i = optind; i < argc; ++i) {
    if (!o.source.empty()) return UsageError("one source file at a time");
    o.source = argv[i];
  }
  // Must come before the check for a missing source, since a dump has none.
  if (!o.dump.empty()) return o.source.empty() ? -1 : UsageError("--dump takes no source");
  if (o.source.empty()) return UsageError("no source file given");
  if (!o.outputGiven) {
    fs::path source(o.source);
    // README.md.gz is named as README.md is.
    if (source.extension() == ".gz" || source.extension() == ".GZ") source.replace_extension();
    // The name alone decides, even with --markdown. Without this check a source that has no ending
    // would get its own name as the output.
    if (source.extension() != ".tome" && KindOfName(o.source) != DocumentKind::Markdown)
      return UsageError("name the output with -o");
    // guide.tome gives guide, or guide.img with --image; README.md.gz, already cut to README.md,
    // gives README.
    o.output = fs::path(source).replace_extension(o.image ? ".img" : "").string();
  }
  return -1;
}

int Dump(const std::string& path) {
  BookImage image;
  std::string what, error;
  // The book is read in full before anything is written, so a failure leaves standard output
  // empty.
  if (!ReadBookFile(path, image, what, error)) {
    std::fprintf(stderr, "tomebind: %s\n", error.c_str());
    return 1;
  }
  // Pieces are written by their length, as a string_view need not end in a zero byte.
  WriteDump(image, path + ": " + what,
            [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  return 0;
}

void PrintStats(std::FILE* to, const std::string& output, const CompileStats& s) {
  std::fprintf(to,
               "%s: %d text lines, %d picture lines, %zu bytes stored; text %zu -> %zu bytes "
               "(%.1f%%)\n",
               output.c_str(), s.textLines, s.pictureLines, s.storedBytes, s.plainTextBytes,
               s.storedTextBytes, 100.0 * TextRatio(s));
  for (int b = 0; b < 2; ++b) {
    const BlockStats& block = s.blocks[b];
    // A first line of 0 marks a block that holds no lines, so there is no range or ratio to print.
    if (block.firstLine == 0) {
      std::fprintf(to, "  block %c: empty\n", 'A' + b);
      continue;
    }
    // The fill is a share of the block's 64512 bytes: 48384 used prints as 75.0%. The text ratio
    // stays a fraction.
    std::fprintf(to, "  block %c: lines %d-%d, %zu of 64512 bytes (%.1f%% full), text ratio %.3f\n",
                 'A' + b, block.firstLine, block.lastLine, block.usedBytes,
                 100.0 * double(block.usedBytes) / 64512.0,
                 TextRatio(block.storedTextBytes, block.plainTextBytes));
  }
  // codingDropped matters only when coding is off: it tells lines that were coded and then stored
  // plain from lines never coded.
  std::fprintf(to, "  phrase coding %s\n",
               s.phraseCoding     ? "on"
               : s.codingDropped ? "off: the phrase-coded lines did not fit, the plain ones do"
                                 : "off");
}

int Compile(const Options& o) {
  const std::string self = OwnExecutablePath();
  // Taken from the program's own place, not the current directory. --viewer replaces only the
  // viewer in the request; the pair {self, besideUs} stays the same.
  const std::string besideUs = (fs::path(self).parent_path() / "tome").string();
  BookOutput request{o.source, o.output, o.image, o.viewer.empty() ? besideUs : o.viewer,
                     {self, besideUs}, SourceOptions{o.translit},
                     o.markdown ? DocumentKind::Markdown : KindOfName(o.source)};
  CompileStats stats;
  std::string message;
  std::vector<std::string> warnings;
  const bool written = WriteBook(request, message, &stats, &warnings);
  // Warnings come out before the result is looked at, so a failed compile shows them too, ahead of
  // its error.
  for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  if (!written) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  // Reports go to standard error when the book itself goes to standard output.
  std::FILE* report = o.output == "-" || o.output == "/dev/stdout" ? stderr : stdout;
  // Told even without --stats, because the book's text then differs from its source.
  if (stats.replaced > 0)
    std::fprintf(report, "tomebind: --translit replaced %d character%s\n", stats.replaced,
                 stats.replaced == 1 ? "" : "s");
  if (o.stats) PrintStats(report, o.output, stats);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Only -1 goes on; 0 (help, version) and 2 (usage) end here. Past this point either dump is set,
  // or both source and output are, which Compile relies on.
  if (const int code = ParseArguments(argc, argv, options); code >= 0) return code;
  return options.dump.empty() ? Compile(options) : Dump(options.dump);
}
