// Fitting a book into the two text blocks: phrase coding is dropped when
// only the uncoded lines fit, and a book that fits neither way is refused
// with the line that found no room and the bytes it is over.
#include <gtest/gtest.h>

#include <random>

#include "platform/cp437.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

TEST(FittingTest, LineDrawingThatFitsOnlyUncodedIsStoredUncoded) {
  // 15,000 lines of seven random box-drawing characters: phrases cannot
  // cover most of them, so coded they would be literal lines (a byte more
  // each, 135,000 bytes); uncoded they take 120,000.
  std::mt19937 random(5);
  std::string source = "@title Drawing\n";
  std::vector<std::string> expected;
  for (int i = 0; i < 15000; ++i) {
    std::string line, bytes;
    for (int k = 0; k < 7; ++k) {
      const int code = 0xB3 + static_cast<int>(random() % 40);  // ┤ .. ▐, all CP437 graphics
      bytes += static_cast<char>(code);
    }
    for (char c : bytes) line += Cp437ToUtf8(static_cast<uint8_t>(c));
    source += line + "\n";
    expected.push_back(bytes);
  }
  ScratchDir dir;
  const Compiled book = CompileText(source, dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_FALSE(book.stats.phraseCoding);
  EXPECT_TRUE(book.stats.codingDropped);
  EXPECT_EQ(book.image->Byte(offset::kPhraseCoding), 0);
  EXPECT_EQ(ExtractAll(*book.image, true), expected);
  EXPECT_EQ(book.stats.blocks[0].firstLine, 1);
  EXPECT_EQ(book.stats.blocks[1].lastLine, 15000);
  EXPECT_EQ(book.stats.blocks[0].usedBytes + book.stats.blocks[1].usedBytes, 120000u);
}

TEST(FittingTest, TooLargeSaysWhichLineAndByHowMuch) {
  // 700 uncoded lines of 201 bytes: 320 fit each block, line 641 finds no
  // room, and the last 60 lines are 60 x 201 - 192 bytes over.
  std::string source = "@phrases off\n";
  for (int i = 0; i < 700; ++i) source += std::string(200, 'b') + "\n";
  ScratchDir dir;
  const Compiled book = CompileText(source, dir);
  ASSERT_FALSE(book.ok);
  EXPECT_NE(book.message.find("book.tome:642: the book is too large: its stored lines take 11868 "
                              "bytes more than the two text blocks hold"),
            std::string::npos)
      << book.message;
}

}  // namespace
}  // namespace tome
