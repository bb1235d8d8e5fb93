// Reading a whole input file against a limit: every byte of a file that
// fits, however large, and a refusal one byte past the limit.
#include "tools/input_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

TEST(InputFileTest, ReadsUpToTheLimitAndRefusesOneBytePast) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; text.size() < 200000; ++i) text += std::to_string(i) + (i % 7 ? " " : "\n");
  const std::string path = dir.Write("big.txt", text);
  const struct {
    size_t limit;
    bool read;
  } cases[] = {{text.size() + 100, true}, {text.size(), true}, {text.size() - 1, false}, {0, false}};
  for (const auto& c : cases) {
    std::string bytes, error;
    EXPECT_EQ(ReadInputFile(path, c.limit, bytes, error), c.read) << c.limit;
    if (c.read) {
      EXPECT_EQ(bytes, text) << c.limit;
    } else {
      EXPECT_EQ(error, path + " is larger than " + std::to_string(c.limit) + " bytes");
    }
  }
  std::string bytes, error;
  EXPECT_TRUE(ReadInputFile(dir.Write("empty.txt", ""), 0, bytes, error)) << error;
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace tome
