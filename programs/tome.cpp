// The program's entry: the book first, then the terminal, then the viewer.
// Given a document to show instead (tome FILE), the viewer with its built-in
// book hands over to tome-open, the entry that carries the book compiler,
// so that tome and every book program copied from it stay without one.
#include <cstdio>
#include <string>
#include <vector>

#include "book/book_loader.h"
#include "platform/files.h"
#include "platform/process.h"
#include "programs/show_book.h"
#include "viewer/colour_argument.h"

namespace {

constexpr char kUsage[] =
    "Usage: tome [SCHEME] [FILE]\n"
    "\n"
    "Shows the book this program carries, full-screen in the terminal (at\n"
    "least 80 columns and 24 rows). F1 or H shows the keys, M the contents,\n"
    "Q quits.\n"
    "\n"
    "  SCHEME         the colour scheme to start in, 0 to 18 (1: the book's own)\n"
    "  FILE           a document to show instead of the built-in book: a book\n"
    "                 source (.tome), Markdown (.md) or plain text, compiled as\n"
    "                 tomebind compiles it (tome itself, not a book program)\n"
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

// Whether the command line names a document: SCHEME FILE, or one argument
// that is not a scheme number.
bool NamesADocument(const std::vector<std::string>& args) {
  return args.size() == 2 || (args.size() == 1 && !tome::IsSchemeArgument(args[0]));
}

// A command line tome itself cannot take: an option it does not know, or
// more than SCHEME FILE. Says so on standard error; true when it did.
bool RefusesCommandLine(const std::vector<std::string>& args) {
  std::string problem;
  for (const std::string& arg : args) {
    if (problem.empty() && arg.size() > 1 && arg[0] == '-' && !tome::IsSchemeArgument(arg))
      problem = "unknown option " + arg;
  }
  if (problem.empty() &&
      (args.size() > 2 || (args.size() == 2 && !tome::IsSchemeArgument(args[0]))))
    problem = "one document at a time";
  if (problem.empty()) return false;
  std::fprintf(stderr, "tome: %s\n(tome --help shows the usage)\n", problem.c_str());
  return true;
}

// Runs tome-open, which stands beside this program (make install puts both
// in the same directory), on the same command line. Returns only when it
// cannot be run, with exit code 1.
int OpenDocument(char** argv, const std::string& document) {
  const std::string self = tome::OwnExecutablePath();
  const std::string opener = self.substr(0, self.rfind('/') + 1) + "tome-open";
  const std::string reason = tome::ReplaceProgram(opener, argv);
  std::fprintf(stderr, "tome: cannot show %s: tome-open, which compiles it, cannot be run (%s)\n",
               document.c_str(), reason.c_str());
  return 1;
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

  // Only tome itself opens documents: a book program's arguments stay the
  // viewer's (a colour scheme).
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (loaded == LoadResult::BuiltIn && !tome_builtin_book_bound) {
    if (RefusesCommandLine(args)) return 2;
    if (NamesADocument(args)) return OpenDocument(argv, args.back());
  }
  return ShowBook(image, args);
}
