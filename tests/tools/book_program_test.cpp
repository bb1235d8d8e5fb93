// Book programs written from the real viewer: the book in place of the
// viewer's built-in one, kept by stripping and no bigger than the stripped
// viewer; and a program that must read its own file to find its book.
#include "tools/book_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_loader.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What --dump shows of a file, without its first line (which names the file
// and its form).
std::string DumpedBook(const std::string& path) {
  const RunResult dump = RunCommand(std::string(TOMEBIND_PATH) + " --dump " + path);
  EXPECT_EQ(dump.status, 0) << dump.output;
  return dump.output.substr(dump.output.find('\n') + 1);
}

Bytes HeaderFor(uint32_t length, uint32_t bound) {
  Bytes h = {'T', 'O', 'M', 'E', 'I', 'M', 'G', 0};
  for (uint32_t v : {length, bound})
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return h;
}

TEST(FindLinkedImageTest, TakesTheOneWellFormedHeader) {
  struct Case {
    const char* name;
    std::vector<Bytes> headers;  // each followed by a whole image
    bool found;
    bool bound;
  };
  const Case cases[] = {
      {"none", {}, false, false},
      {"the built-in book", {HeaderFor(kImageSize, 0)}, true, false},
      {"a bound book", {HeaderFor(kImageSize, 1)}, true, true},
      {"a wrong length is no header", {HeaderFor(1000, 0), HeaderFor(kImageSize, 0)}, true, false},
      {"a bad flag is no header", {HeaderFor(kImageSize, 7)}, false, false},
      {"two headers: neither", {HeaderFor(kImageSize, 0), HeaderFor(kImageSize, 0)}, false, false},
  };
  for (const Case& c : cases) {
    Bytes program(300, 0x90);
    size_t expectedOffset = 0;
    for (const Bytes& h : c.headers) {
      program.insert(program.end(), h.begin(), h.end());
      if (h == c.headers.back()) expectedOffset = program.size();
      program.insert(program.end(), kImageSize, 'x');
    }
    const auto linked = FindLinkedImage(program);
    ASSERT_EQ(linked.has_value(), c.found) << c.name;
    if (!linked) continue;
    EXPECT_EQ(linked->offset, expectedOffset) << c.name;
    EXPECT_EQ(linked->bound, c.bound) << c.name;
  }
  // A header too near the end of the file to hold an image.
  Bytes cut = HeaderFor(kImageSize, 0);
  cut.insert(cut.end(), kImageSize - 1, 'x');
  EXPECT_FALSE(FindLinkedImage(cut).has_value());
}

const char kSource[] =
    "@title Stripped Book\n"
    "@section First\n"
    "The first page of a book that was stripped.\n";

class BookProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = dir_.Write("book.tome", kSource);
    program_ = dir_.Path("book");
    const RunResult bind = RunCommand(std::string(TOMEBIND_PATH) + " " + source_ + " -o " +
                                      program_ + " --viewer " + TOME_VIEWER_PATH);
    ASSERT_EQ(bind.status, 0) << bind.output;
    const RunResult image = RunCommand(std::string(TOMEBIND_PATH) + " " + source_ + " --image -o " +
                                       dir_.Path("book.img"));
    ASSERT_EQ(image.status, 0) << image.output;
  }
  ScratchDir dir_;
  std::string source_, program_;
};

TEST_F(BookProgramTest, TheBookTakesTheBuiltInBooksPlace) {
  const std::string program = ReadTestFile(program_), viewer = ReadTestFile(TOME_VIEWER_PATH);
  EXPECT_EQ(program.size(), viewer.size());
  EXPECT_NE(program.substr(program.size() - kTrailerSize, 8), kTrailerMagic);
  EXPECT_NE(program.find(ReadTestFile(dir_.Path("book.img"))), std::string::npos);
  EXPECT_EQ(DumpedBook(program_), DumpedBook(dir_.Path("book.img")));
  EXPECT_NE(
      RunCommand(std::string(TOMEBIND_PATH) + " --dump " + program_).output.find("read-only data"),
      std::string::npos);

  // As small as the stripped viewer can be.
  const std::string strippedViewer = dir_.Path("viewer-stripped");
  ASSERT_EQ(RunCommand("strip -o " + strippedViewer + " " + TOME_VIEWER_PATH).status, 0);
  EXPECT_LE(program.size(), fs::file_size(strippedViewer) + 4096);
  EXPECT_EQ(program.find(TOME_BUILD_DIR), std::string::npos) << "names the build directory";
}

TEST_F(BookProgramTest, StrippingKeepsTheBook) {
  const std::string expected = DumpedBook(dir_.Path("book.img"));
  for (const char* strip : {"strip", "strip --strip-unneeded", "objcopy --strip-debug"}) {
    const std::string copy = dir_.Path("stripped");
    fs::copy_file(program_, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(RunCommand(std::string(strip) + " " + copy).status, 0) << strip;
    EXPECT_EQ(DumpedBook(copy), expected) << strip;
  }
}

// The viewer followed by the image and its trailer, as books were bound before.
std::string AppendedProgram(const ScratchDir& dir, const std::string& image, bool damaged) {
  std::string program = ReadTestFile(TOME_VIEWER_PATH) + image;
  const Bytes trailer = MakeTrailer(reinterpret_cast<const uint8_t*>(image.data()), kImageSize);
  program.append(trailer.begin(), trailer.end());
  if (damaged) program[program.size() - kTrailerSize - 100] ^= 1;
  const std::string path = dir.Write(damaged ? "damaged" : "appended", program);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return path;
}

TEST_F(BookProgramTest, AnAppendedBookIsStillReadAndADamagedOneRefused) {
  const std::string image = ReadTestFile(dir_.Path("book.img"));
  const std::string appended = AppendedProgram(dir_, image, false);
  EXPECT_EQ(DumpedBook(appended), DumpedBook(dir_.Path("book.img")));
  const RunResult damaged = RunCommand(AppendedProgram(dir_, image, true));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.output, std::string(kDamagedBookMessage) + "\n");
}

// Runs a program as the user nobody, who may run it but not read it.
RunResult RunExecuteOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return RunCommand("setpriv --reuid=65534 --regid=65534 --clear-groups " + path);
}

TEST_F(BookProgramTest, AProgramThatCannotReadItsOwnFileNeverShowsAnotherBook) {
  if (geteuid() != 0 || RunCommand("setpriv --reuid=65534 true").status != 0)
    GTEST_SKIP() << "needs root and setpriv to run a program as another user";
  fs::permissions(fs::path(program_).parent_path(), fs::perms::others_exec, fs::perm_options::add);

  const RunResult appended =
      RunExecuteOnly(AppendedProgram(dir_, ReadTestFile(dir_.Path("book.img")), false));
  EXPECT_EQ(appended.status, 1);
  EXPECT_EQ(appended.output, std::string(kUnreadableProgramMessage) + "\n");

  // A book in the program's read-only data needs no reading: it gets as far
  // as the terminal (which this test has none of).
  const RunResult bound = RunExecuteOnly(program_);
  EXPECT_EQ(bound.output.find(kUnreadableProgramMessage), std::string::npos) << bound.output;
  EXPECT_NE(bound.output.find("terminal"), std::string::npos) << bound.output;
}

TEST_F(BookProgramTest, WithoutProcTheProgramStillFindsItsFile) {
  const std::string hideProc =
      "unshare -r -m --propagation private sh -c 'mount -t tmpfs none /proc && exec \"$0\"' ";
  if (RunCommand(hideProc + "true").status != 0) GTEST_SKIP() << "cannot hide /proc here";
  const RunResult damaged =
      RunCommand(hideProc + AppendedProgram(dir_, ReadTestFile(dir_.Path("book.img")), true));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.output, std::string(kDamagedBookMessage) + "\n");
}

}  // namespace
}  // namespace tome
