// What the README promises of the Makefile: the build is one progress line
// on a terminal and nothing else on success, with every warning and error
// in full; `make run` with an absolute BUILD starts the built program and
// prints nothing of its own.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace tome {
namespace {

// A build's output as CMake's Makefile generator writes it, with a failure.
constexpr char kTranscript[] =
    "[  1%] Building CXX object platform/CMakeFiles/tome_platform.dir/cp437.cpp.o\n"
    "[  2%] Building CXX object platform/CMakeFiles/tome_platform.dir/files.cpp.o\n"
    "-- Configuring done\n"
    "viewer/menu.cpp:12:3: error: 'Foo' was not declared in this scope\n"
    "   12 |   Foo();\n"
    "make[2]: *** [viewer/CMakeFiles/tome_viewer.dir/build.make:76: menu.cpp.o] Error 1\n"
    "[100%] Built target tome\n";

std::string Filtered(const std::string& progress) {
  TempDir dir("tome-quiet-build");
  const std::string transcript = dir.Path("build.log");
  WriteTestFile(transcript, kTranscript);
  const RunResult result = RunCommand("awk -v progress=" + progress + " -v width=40 -f " +
                                      TOME_SOURCE_DIR "/scripts/quiet-build.awk " + transcript);
  EXPECT_EQ(result.status, 0);
  return result.output;
}

const std::string kFailure =
    "viewer/menu.cpp:12:3: error: 'Foo' was not declared in this scope\n"
    "   12 |   Foo();\n"
    "make[2]: *** [viewer/CMakeFiles/tome_viewer.dir/build.make:76: menu.cpp.o] Error 1\n";

TEST(QuietBuildTest, OffATerminalOnlyTheFailureIsPrinted) {
  EXPECT_EQ(Filtered("0"), kFailure);
}

TEST(QuietBuildTest, OnATerminalTheProgressLineRewritesItselfAndIsClearedBeforeTheFailure) {
  // A line of the terminal's width less one, so that it never wraps.
  const std::string clear = "\r" + std::string(39, ' ') + "\r";
  const std::string expected =
      "\r[  1%] Building CXX object platform/CMa"
      "\r[  2%] Building CXX object platform/CMa" +
      clear + kFailure + "\r[100%] Built target tome               " + clear;
  EXPECT_EQ(Filtered("1"), expected);
}

TEST(MakeRunTest, AnAbsoluteBuildDirectoryRunsTheBuiltProgramAndMakeAddsNothing) {
  const RunResult result = RunCommand("cd " TOME_SOURCE_DIR " && make BUILD=" TOME_BUILD_DIR
                                      " -o viewer run ARGS=--version");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "tome " TOME_VERSION "\n");
}

}  // namespace
}  // namespace tome
