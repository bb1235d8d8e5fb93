// The built-in book (data/book.tome) through the compiler: it compiles, its
// text packs well under phrase coding, tables and pictures of CP437 line
// drawing included, and every text line reads back as its bytes were before
// coding.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "book/line_reader.h"
#include "tests/tools/tool_test_support.h"
#include "tools/source_parser.h"
#include "tools/text_line.h"

namespace tome {
namespace {

struct BuiltInBook {
  BookSource source;
  Compiled compiled;
};

// Compiled once for all the tests of this file.
const BuiltInBook& Book() {
  static const BuiltInBook* book = [] {
    auto* b = new BuiltInBook;
    Diagnostics diag;
    b->compiled.ok = ParseBookSource(std::string(TOME_DATA_DIR) + "/book.tome", b->source, diag) &&
                     CompileSource(b->source, *b->compiled.image, diag, &b->compiled.stats);
    b->compiled.message = diag.Message();
    return b;
  }();
  return *book;
}

class BuiltInBookTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Book().compiled.ok) << Book().compiled.message; }
  static const BookImage& Image() { return *Book().compiled.image; }
};

TEST_F(BuiltInBookTest, IsPhraseCodedWithAContentsMenu) {
  EXPECT_EQ(Image().Byte(offset::kPhraseCoding), 1);
  EXPECT_GE(Image().MenuCount(), 2);
}

TEST_F(BuiltInBookTest, TextPacksToAtMostSixtyTwoPercent) {
  const CompileStats& stats = Book().compiled.stats;
  EXPECT_LE(TextRatio(stats), 0.62) << stats.storedTextBytes << " of " << stats.plainTextBytes;
}

TEST_F(BuiltInBookTest, EveryTextLineReadsBackAsItsBytes) {
  const BookSource& source = Book().source;
  ASSERT_EQ(size_t(Image().LineCount()), source.lines.size());
  const std::vector<std::string> texts = ExtractAll(Image(), true);
  int graphics = 0;
  for (size_t i = 0; i < source.lines.size(); ++i) {
    const BookLine& line = source.lines[i];
    if (line.form == LineForm::ColouredPicture || line.form == LineForm::PlainPicture) continue;
    TextLineBytes bytes;
    Diagnostics diag;
    ASSERT_TRUE(ConvertTextLine(line, source.settings, bytes, diag)) << diag.Message();
    std::string expected;
    for (char c : bytes.bytes) expected += c == '\t' ? std::string(8, ' ') : std::string(1, c);
    expected.resize(std::min<size_t>(expected.size(), 255));
    EXPECT_EQ(texts[i], expected) << "line " << i + 1;
    graphics += std::any_of(expected.begin(), expected.end(),
                            [](char c) { return IsPhraseCode(uint8_t(c)); });
  }
  EXPECT_GT(graphics, 100);  // the tables and rules are part of the check
}

}  // namespace
}  // namespace tome
