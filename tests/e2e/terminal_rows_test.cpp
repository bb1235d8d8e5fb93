// The viewer takes every row the terminal has, from 24 to 50: the text
// window from row 2 to the row above the key bar, the key bar on the last
// row, and a page step of the window's height less one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";
const std::string kKeyBar =
    "\u2191/\u2193, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <P>rint, <T>o file, <Q>uit";

std::string LineText(int n) {
  char text[32];
  std::snprintf(text, sizeof text, "Line %03d", n);
  return text;
}

// The position field for the last line shown.
std::string Position(int line) {
  char text[32];
  std::snprintf(text, sizeof text, " L: %4d", line);
  return text;
}

class TerminalRowsTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminalRowsTest, TheScreenHasTheTerminalsRows) {
  if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  const int rows = GetParam();
  const int shown = rows - 2;  // text rows between the two bars
  SessionOptions options;
  options.rows = rows;
  TmuxSession s({kNav}, options);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(rows).find("<Q>uit") != std::string::npos; }))
      << s.Capture();
  EXPECT_EQ(s.Row(1).rfind("Navigation Fixture", 0), 0u);
  EXPECT_EQ(s.Row(rows - 1), LineText(shown));
  EXPECT_EQ(s.Row(rows).rfind(Position(shown), 0), 0u) << s.Row(rows);
  EXPECT_NE(s.Row(rows).find(kKeyBar), std::string::npos);
  s.SendKeys({"NPage"});
  EXPECT_TRUE(s.WaitUntil([&] { return s.Row(2) == LineText(shown); })) << s.Capture();
  EXPECT_EQ(s.Row(rows - 1), LineText(2 * shown - 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, TerminalRowsTest, ::testing::Values(24, 25, 30, 43, 50),
                         [](const auto& info) { return std::to_string(info.param) + "Rows"; });

// A terminal taller than 50 rows shows the 50-row screen at its top.
TEST(TallTerminalTest, ShowsFiftyRowsAtTheTop) {
  if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  SessionOptions options;
  options.rows = 60;
  TmuxSession s({kNav}, options);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(50).find("<Q>uit") != std::string::npos; }))
      << s.Capture();
  EXPECT_EQ(s.Row(49), LineText(48));
  EXPECT_EQ(s.Row(51), "");
}

}  // namespace
}  // namespace tome::e2e
