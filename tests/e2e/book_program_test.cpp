// A book program after a packager's stripping: the fixture book "nav",
// stripped as packaging tools strip, still opens on its own first page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

namespace fs = std::filesystem;

// Strips a copy of the fixture book with one shell command per parameter, runs the result in a
// terminal session and compares rows of its first page with known text. The command must succeed
// before the session starts, and the copy is removed after the last check.
struct Stripping {
  const char* name;
  const char* command;
};

void PrintTo(const Stripping& s, std::ostream* os) {
  *os << s.name;
}

class StrippedBookTest : public ::testing::TestWithParam<Stripping> {};

TEST_P(StrippedBookTest, OpensOnItsFirstPage) {
  const std::string nav = std::string(FIXTURE_DIR) + "/nav";
  if (access(nav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  // The process id and the parameter's name keep test runs at the same time from sharing a copy.
  const fs::path copy = fs::temp_directory_path() /
                        ("tome-stripped-" + std::to_string(getpid()) + "-" + GetParam().name);
  fs::copy_file(nav, copy, fs::copy_options::overwrite_existing);
  // The path is appended as the last argument, so a command must rewrite that file in place, as
  // strip and objcopy do when given one file.
  ASSERT_EQ(std::system((std::string(GetParam().command) + " " + copy.string()).c_str()), 0);

  TmuxSession s({copy.string()});
  ASSERT_TRUE(s.started());
  EXPECT_TRUE(s.WaitForText("<Q>uit"));
  EXPECT_EQ(s.Row(1).substr(0, 18), "Navigation Fixture");
  EXPECT_EQ(s.Row(2), "Line 001 first emphasis second third");
  EXPECT_EQ(s.Row(24), "Line 023");
  fs::remove(copy);
}

INSTANTIATE_TEST_SUITE_P(Packaging, StrippedBookTest,
                         ::testing::Values(Stripping{"strip", "strip"},
                                           Stripping{"strip_unneeded", "strip --strip-unneeded"},
                                           Stripping{"objcopy_strip_debug",
                                                     "objcopy --strip-debug"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tome::e2e
