// The tomebind program: the book executable it writes, --image, --dump and
// its exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>

#include "book/book_loader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// The arguments are pasted into a shell command line unquoted, so a test can redirect with ">
// file" or pass an empty argument as ''. The same holds for paths: one with a space in it would
// split into two arguments.
RunResult Tomebind(const std::string& arguments) {
  return RunCommand(std::string(TOMEBIND_PATH) + " " + arguments);
}

// Several tests look for these lines word for word in a dump, and the spoilt-descriptor cases
// count on a book this small, with two sections of one text line each. A change here has to be
// followed there.
const char kSource[] =
    "@title Dump Me\n"
    "@section First\n"
    "Hello *there*\n"
    "@section Second\n"
    "[X -P:prog]Run it\n";

class CliTest : public ::testing::Test {
 protected:
  // The viewer is a 24-byte shell script with no built-in book to replace, so tomebind puts the
  // image and its trailer after it. Tests that need a book bound in place use TOME_VIEWER_PATH
  // instead.
  void SetUp() override {
    source_ = dir_.Write("book.tome", kSource);
    viewer_ = dir_.Write("viewer", "#!/bin/sh\necho a viewer\n");
  }
  ScratchDir dir_;
  std::string source_, viewer_;
};

TEST_F(CliTest, ExecutableIsViewerImageAndTrailer) {
  // Both outputs come from one source, so the bare image serves as the reference for the image
  // inside the executable.
  const std::string out = dir_.Path("mybook"), img = dir_.Path("mybook.img");
  ASSERT_EQ(Tomebind(source_ + " -o " + out + " --viewer " + viewer_).status, 0);
  ASSERT_EQ(Tomebind(source_ + " -o " + img + " --image").status, 0);

  const std::string exe = ReadTestFile(out), image = ReadTestFile(img),
                    viewer = ReadTestFile(viewer_);
  ASSERT_EQ(image.size(), kImageSize);
  // With the 24-byte viewer the image starts at offset 24 and the trailer at 24 + kImageSize. The
  // size check comes first, as an assertion, because the substr calls below rely on those
  // positions.
  ASSERT_EQ(exe.size(), viewer.size() + kImageSize + kTrailerSize);
  EXPECT_EQ(exe.substr(0, viewer.size()), viewer);
  EXPECT_EQ(exe.substr(viewer.size(), kImageSize), image);
  const std::vector<uint8_t> trailer =
      MakeTrailer(reinterpret_cast<const uint8_t*>(image.data()), kImageSize);
  EXPECT_EQ(exe.substr(exe.size() - kTrailerSize), std::string(trailer.begin(), trailer.end()));
  // The magic is spelled out rather than taken from a constant: the comparison above would still
  // pass if MakeTrailer and tomebind changed together, while this one fails once the format on
  // disk changes.
  EXPECT_EQ(exe.substr(exe.size() - kTrailerSize, 8), "TOMEBOOK");

  BookImage loaded;
  // Reading back through the loader shows that the viewer's side accepts what tomebind wrote,
  // beyond the bytes being in their places.
  EXPECT_EQ(ReadAppendedBook(out, loaded), LoadResult::Appended);
  EXPECT_EQ(loaded.Title(), "Dump Me");
  // A book executable must be runnable by its owner; a bare image is data and must not be.
  EXPECT_NE(fs::status(out).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(img).permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(CliTest, ABookProgramAsViewerLosesItsOwnBook) {
  const std::string first = dir_.Path("first"), second = dir_.Path("second");
  ASSERT_EQ(Tomebind(source_ + " -o " + first + " --viewer " + viewer_).status, 0);
  // The first program serves as the viewer of the second. If its old image and trailer were kept,
  // the second file would be longer by kImageSize + kTrailerSize; equal files show that they were
  // dropped before the new book was added.
  ASSERT_EQ(Tomebind(source_ + " -o " + second + " --viewer " + first).status, 0);
  EXPECT_EQ(ReadTestFile(first), ReadTestFile(second));
}

// A book program or image given as a source is named for what it is, with
// the way to its source, in one line: bound in place, appended, a bare
// image, and the viewer itself.
TEST_F(CliTest, ABookGivenAsASourceIsToldApart) {
  const std::string bound = dir_.Path("bound"), appended = dir_.Path("appended"),
                    image = dir_.Path("book.img");
  // The real viewer carries a built-in book, so this program has its book bound in place; the
  // script viewer of the next line gives the appended form. The path joins the literal before it,
  // which works only while the macro is itself a string literal.
  ASSERT_EQ(Tomebind(source_ + " -o " + bound + " --viewer " TOME_VIEWER_PATH).status, 0);
  ASSERT_EQ(Tomebind(source_ + " -o " + appended + " --viewer " + viewer_).status, 0);
  ASSERT_EQ(Tomebind(source_ + " --image -o " + image).status, 0);
  // Only the first element names its type; the braces after it take the same pair type from it.
  for (const auto& [file, what] : {std::pair{bound, "a book program"},
                                   {appended, "a book program"},
                                   {image, "a book image"},
                                   {std::string(TOME_VIEWER_PATH), "a book program"}}) {
    // The refusal must come whether the file would be taken as a book source or as Markdown.
    for (const char* option : {"", " --markdown"}) {
      const RunResult run = Tomebind(file + option + " -o " + dir_.Path("x"));
      EXPECT_EQ(run.status, 1);
      // The whole output is compared, so one more line, such as a parse error from reading the
      // binary as text, fails the test.
      EXPECT_EQ(run.output, "tomebind: " + file + " is " + what +
                                ", not a source (tomebind --dump " + file + " gives its source)\n");
    }
  }
  // Checked once after all eight runs, since none of them may leave an output file.
  EXPECT_FALSE(fs::exists(dir_.Path("x")));
}

TEST_F(CliTest, OutputDefaultsToTheSourceNameBesideIt) {
  // Without -o the name comes from the source: book.tome gives book.img with --image and plain
  // book as an executable.
  ASSERT_EQ(Tomebind(source_ + " --image").status, 0);
  EXPECT_EQ(ReadTestFile(dir_.Path("book.img")).size(), kImageSize);
  ASSERT_EQ(Tomebind(source_ + " --viewer " + viewer_).status, 0);
  EXPECT_TRUE(fs::exists(dir_.Path("book")));
  // A compressed document's book is named as the document's would be.
  const std::string readme = dir_.Write("README.md", "# Read me\n\ntext\n");
  // gzip replaces README.md with README.md.gz, so from here on the document exists only in
  // compressed form.
  ASSERT_EQ(RunCommand("gzip " + readme).status, 0);
  ASSERT_EQ(Tomebind(readme + ".gz --image").status, 0);
  // Both endings are dropped: README.md.gz gives README.img, not README.md.img.
  EXPECT_EQ(ReadTestFile(dir_.Path("README.img")).size(), kImageSize);
  // The unpacked document must not be left beside the compressed one.
  EXPECT_FALSE(fs::exists(readme));
}

TEST_F(CliTest, DumpIsASourceThatCompilesBack) {
  const std::string out = dir_.Path("mybook");
  ASSERT_EQ(Tomebind(source_ + " -o " + out + " --viewer " + viewer_).status, 0);
  const RunResult dump = Tomebind("--dump " + out);
  ASSERT_EQ(dump.status, 0) << dump.output;
  // The leading line breaks in these strings tie each directive to the start of a line, and the
  // longer ones also require the section's text to follow it directly.
  for (const char* expected :
       {"book executable", "\n@title Dump Me\n", "\n@section First\nHello *there*\n",
        "\n@section Second\n[X -P:prog]Run it\n", "\n@phrases on\n", "    2 A "})
    EXPECT_NE(dump.output.find(expected), std::string::npos) << expected << "\n" << dump.output;

  // The round trip goes from source to image, to dump, to a second image. Equal bytes mean that
  // the dump loses nothing the image holds, and that everything the dump prints is accepted as
  // source.
  const std::string img = dir_.Path("mybook.img"), again = dir_.Path("again.img");
  ASSERT_EQ(Tomebind(source_ + " -o " + img + " --image").status, 0);
  ASSERT_EQ(Tomebind("--dump " + img + " > " + dir_.Path("dumped.tome")).status, 0);
  ASSERT_EQ(Tomebind(dir_.Path("dumped.tome") + " -o " + again + " --image").status, 0);
  EXPECT_EQ(ReadTestFile(img), ReadTestFile(again));
}

// A descriptor that breaks the rules of the image is refused with the field
// it breaks, at once and in little memory (a dump of 65,535 lines of 64 kB
// each would take gigabytes).
TEST_F(CliTest, DumpRefusesADescriptorThatBreaksTheImageRules) {
  const std::string img = dir_.Path("book.img");
  ASSERT_EQ(Tomebind(source_ + " -o " + img + " --image").status, 0);
  const std::string good = ReadTestFile(img);
  // Stores a 16-bit descriptor field low byte first: 9 becomes 09h 00h, and 65535 becomes FFh FFh.
  auto word = [](std::string& bytes, uint32_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  };
  struct Case {
    // The field is the start of what must follow the fixed part of the message, so a case fails
    // when a different rule is reported first.
    std::string name, field;
    std::function<void(std::string&)> spoil;
  };
  const Case cases[] = {
      {"lines", "lineOffsets entry 0",
       [&](std::string& b) {
         // The three counts are raised together so that they agree with one another. A lone change
         // would be refused for lastStoredLine or splitLine, as in the cases below, before the
         // line offsets are reached.
         word(b, offset::kLineCount, 65535);
         word(b, offset::kLastStoredLine, 65535);
         word(b, offset::kSplitLine, 65535);
         // One fill of twice kBlockSize covers both blocks, which relies on block B following
         // block A directly.
         std::fill_n(b.begin() + kBlockAOffset, 2 * kBlockSize, 'x');  // no line ends
       }},
      {"last", "lastStoredLine", [&](std::string& b) { word(b, offset::kLastStoredLine, 0); }},
      {"split", "splitLine", [&](std::string& b) { word(b, offset::kSplitLine, 9); }},
      {"offset", "lineOffsets entry 2", [&](std::string& b) { word(b, offset::LineOffset(2), 0); }},
      {"unended", "line 1 (lineOffsets entry 1) does not end",
       [&](std::string& b) { std::fill_n(b.begin() + kBlockAOffset, kBlockSize, 'x'); }},
      {"sections", "sectionStarts entry 2",
       [&](std::string& b) { word(b, offset::SectionStart(2), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils a new copy of the good image, so faults do not add up from one case to the
    // next.
    std::string bytes = good;
    c.spoil(bytes);
    const std::string spoilt = dir_.Write(c.name + ".img", bytes);
    const auto start = std::chrono::steady_clock::now();
    // ulimit -v counts in units of 1024 bytes, so the dump gets about 1 GB of address space. The
    // limit holds only in the shell started here and its children, not in the test program.
    const RunResult dump = RunCommand("ulimit -v 1000000; " + std::string(TOMEBIND_PATH) +
                                      " --dump " + spoilt);
    EXPECT_EQ(dump.status, 1);
    EXPECT_NE(dump.output.find("breaks the rules of the image: " + c.field), std::string::npos)
        << dump.output;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST_F(CliTest, OptionsFollowGetoptConventions) {
  ASSERT_EQ(Tomebind(source_ + " -o " + dir_.Path("ref.img") + " --image").status, 0);
  // The forms are a value joined to the short option, a long option with "=", and --image given a
  // second time, which must do no harm.
  for (const std::string& form : {"-o" + dir_.Path("a.img"), "--output=" + dir_.Path("a.img"),
                                  "--image -o " + dir_.Path("a.img")}) {
    SCOPED_TRACE(form);
    // Without this, a form that wrote nothing would pass on the file left by the round before.
    fs::remove(dir_.Path("a.img"));
    // Here the options stand before the source; most other tests put them after it, and both
    // orders have to work.
    ASSERT_EQ(Tomebind("--image " + form + " " + source_).status, 0);
    EXPECT_EQ(ReadTestFile(dir_.Path("a.img")), ReadTestFile(dir_.Path("ref.img")));
  }
  const RunResult piped = Tomebind(source_ + " --image --stats -o - > " + dir_.Path("piped.img"));
  EXPECT_EQ(piped.status, 0);
  // With "-o -" the image goes to standard output. Only its first kImageSize bytes are compared,
  // so nothing may come before the image, while what may follow it is not checked.
  EXPECT_EQ(ReadTestFile(dir_.Path("piped.img")).substr(0, kImageSize),
            ReadTestFile(dir_.Path("ref.img")));

  const RunResult empty = Tomebind(source_ + " -o ''");
  // Status 2 stands for a wrong command line, as in the last test below; 1 is for inputs and
  // outputs that are refused.
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.output.find("not an empty one"), std::string::npos) << empty.output;
  EXPECT_NE(Tomebind("--help").output.find("book-source.md"), std::string::npos);
}

TEST_F(CliTest, TheOutputIsNeverAnInputTheViewerOrTomebind) {
  // A tomebind of its own, with a viewer beside it.
  const std::string bin = dir_.Path("bin");
  fs::create_directory(bin);
  fs::copy_file(TOMEBIND_PATH, bin + "/tomebind");
  // The run below gives no --viewer, so the file named tome beside the program is the viewer it
  // would use, and must be protected although the command line never names it.
  fs::copy_file(viewer_, bin + "/tome");
  const std::string include = dir_.Write("part.tome", "included\n");
  // The included file is an input too, known only once the source has been read.
  const std::string source = dir_.Write("whole.tome", "@include part.tome\n");
  for (const std::string& output : {bin + "/tome", bin + "/tomebind", source, include}) {
    SCOPED_TRACE(output);
    const std::string before = ReadTestFile(output);
    const RunResult run = RunCommand(bin + "/tomebind " + source + " -o " + output);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("would overwrite"), std::string::npos) << run.output;
    // The exit code alone would not show that the file had been emptied before the refusal, so its
    // bytes are compared as well.
    EXPECT_EQ(ReadTestFile(output), before);
  }
}

TEST_F(CliTest, StatsAndTranslitReport) {
  // The text holds one curly apostrophe and two curly quotation marks, which makes the 3 replaced
  // characters expected below.
  const std::string source = dir_.Write("typeset.tome", "It\u2019s \u201cdone\u201d\n");
  const RunResult run = Tomebind(source + " --translit --stats --image -o " + dir_.Path("t.img"));
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* expected :
       {"tomebind: --translit replaced 3 characters\n", "1 text lines", "  block A: lines 1-1, ",
        "  block B: empty\n", "  phrase coding on\n"})
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

TEST_F(CliTest, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  const std::string fifo = dir_.Path("fifo.tome");
  // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
  // does here: a tomebind that opened it that way would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string arguments, message;
  };
  // /dev/zero never ends, so reading it whole would never finish. The cases cover the source, the
  // viewer and the file to dump, since each is a separate input.
  for (const Case& c : {Case{fifo + " -o " + dir_.Path("x"), "fifo.tome is not a regular file"},
                        Case{dir_.Path("") + " -o " + dir_.Path("x"), "is a directory"},
                        Case{source_ + " -o " + dir_.Path("x") + " --viewer /dev/zero",
                             "cannot read the viewer: /dev/zero is not a regular file"},
                        Case{"--dump /dev/zero", "/dev/zero is not a regular file"},
                        Case{"--dump " + fifo, "is not a regular file"}}) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = Tomebind(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(dir_.Path("x")));
}

// A name ending in .md or .markdown, or --markdown, is a Markdown document;
// warnings go to standard error and the book is written all the same.
TEST_F(CliTest, MarkdownByNameOrOption) {
  // The title has 35 characters, 5 over the limit of 30, so it draws the warning while the exit
  // code stays 0.
  const std::string markdown = "# " + std::string(35, 'T') + "\n\n## Start\n\nText.\n\n## End\n\nMore.\n";
  // The same text under two names: only the ending tells tomebind that the first is Markdown.
  const std::string md = dir_.Write("doc.md", markdown), notes = dir_.Write("notes.txt", markdown);
  const RunResult byName = Tomebind(md + " --image");
  ASSERT_EQ(byName.status, 0) << byName.output;
  EXPECT_NE(byName.output.find("doc.md:1: warning: the title is cut to 30 characters"),
            std::string::npos)
      << byName.output;
  const std::string image = ReadTestFile(dir_.Path("doc.img"));
  ASSERT_EQ(image.size(), kImageSize);

  ASSERT_EQ(Tomebind(notes + " --markdown --image -o " + dir_.Path("notes.img")).status, 0);
  // The two books differ only in the file the information box names.
  const auto withoutFile = [](std::string bytes) {
    // The text of an information line starts one byte after its offset, hence the + 1 in the check
    // that this is the line naming the file.
    const size_t last = offset::InfoLine(3);
    EXPECT_EQ(bytes.substr(last + 1, 9), "Made from");
    // The whole slot, its leading byte included, is overwritten with as many zero bytes, so
    // everything after it keeps its offset and the two images can be compared directly.
    return bytes.replace(last, 1 + kInfoLineMax, 1 + kInfoLineMax, '\0');
  };
  EXPECT_EQ(withoutFile(ReadTestFile(dir_.Path("notes.img"))), withoutFile(image));
  // Without the option the same text is a book source, its "#" lines as written.
  ASSERT_EQ(Tomebind(notes + " --image -o " + dir_.Path("source.img")).status, 0);
  EXPECT_NE(ReadTestFile(dir_.Path("source.img")), image);

  const RunResult bad = Tomebind(dir_.Write("bad.markdown", "ok\n\xC3(\n") + " -o " + dir_.Path("bad"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("bad.markdown:2:1: invalid UTF-8"), std::string::npos) << bad.output;
  EXPECT_FALSE(fs::exists(dir_.Path("bad")));
}

// A refusal names the file the author gave: an empty source, an output in
// a directory that does not exist (not the new file made beside it).
TEST_F(CliTest, RefusalsNameTheFilesGiven) {
  struct Case {
    std::string arguments, message;
  };
  const std::string empty = dir_.Write("empty.md", "");
  // The empty file is tried both as Markdown and as a book source, as the two are read
  // differently.
  for (const Case& c :
       {Case{empty + " -o " + dir_.Path("x"), "tomebind: " + empty + " is empty\n"},
        Case{dir_.Write("empty.txt", "") + " --image -o " + dir_.Path("x"), "empty.txt is empty"},
        Case{source_ + " -o " + dir_.Path("none/x"),
             "tomebind: cannot write " + dir_.Path("none/x") + ": no such directory\n"}}) {
    SCOPED_TRACE(c.arguments);
    const RunResult run = Tomebind(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(dir_.Path("x")));
}

TEST_F(CliTest, FailuresExitWithAMessage) {
  const RunResult bad = Tomebind(dir_.Write("bad.tome", "x \\y\n") + " -o " + dir_.Path("bad"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("bad.tome:1:3: unknown escape \\y"), std::string::npos) << bad.output;
  EXPECT_FALSE(fs::exists(dir_.Path("bad")));

  const RunResult damaged = Tomebind("--dump " + dir_.Write("junk", std::string(1000, 'j')));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.output.find("neither a book image nor a book executable"), std::string::npos);

  // An unknown option and a missing source are both errors of usage and exit with 2, while asking
  // for help succeeds.
  EXPECT_EQ(Tomebind("--frobnicate").status, 2);
  EXPECT_EQ(Tomebind("").status, 2);
  EXPECT_EQ(Tomebind("--help").status, 0);
  EXPECT_NE(Tomebind("--version").output.find("tomebind "), std::string::npos);
}

}  // namespace
}  // namespace tome
