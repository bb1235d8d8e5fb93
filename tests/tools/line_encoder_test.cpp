// The stored form of a text line under phrase coding: coded where phrases
// can hold every byte 127..254 of it, otherwise a literal line; never
// longer than the other choice.
#include "tools/line_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/line_reader.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

enum class Form { Coded, Literal };

// The text a stored line reads back as.
std::string ReadBack(const std::string& stored, const PhraseSet& set) {
  if (!stored.empty() && stored[0] == kLiteralMarker) return stored.substr(1);
  return DecodeLine(stored, set);
}

TEST(StoreTextLineTest, CodedWhenPhrasesCoverTheGraphicsElseLiteral) {
  PhraseSet set = UnmatchableSet();
  set.phrases[132 - kFirstPhraseCode] = " the ";
  set.phrases[151 - kFirstPhraseCode] = "\xb3 \xb3 ";  // │ │
  set.phrases[213 - kFirstPhraseCode] = "f\x82";       // fé
  set.phrases[214 - kFirstPhraseCode] = "X\x82";
  struct Case {
    std::string bytes;
    size_t rawPrefix;
    Form form;
  };
  const std::vector<Case> cases = {
      {"at the end", 0, Form::Coded},
      {"the caf\x82 opens", 0, Form::Coded},
      {"\xb3 \xb3 two bars", 0, Form::Coded},
      {"-C-caf\x82 for the screen", 3, Form::Coded},
      {"", 0, Form::Coded},
      // No phrase holds the é of "r\x82sum\x82", nor a lone │.
      {"r\x82sum\x82 of the day", 0, Form::Literal},
      {"\xb3 one bar", 0, Form::Literal},
      // A first byte 1 would read as the marker; a code byte in a link
      // prefix would read as a phrase.
      {"\x01 the start", 0, Form::Literal},
      {"[X\x82] the program", 4, Form::Literal},
      {"\xff the byte 255 is a character", 0, Form::Coded},
  };
  for (const Case& c : cases) {
    const std::string stored = StoreTextLine({c.bytes, c.rawPrefix}, true, set);
    const bool literal = !stored.empty() && stored[0] == kLiteralMarker;
    EXPECT_EQ(literal, c.form == Form::Literal) << c.bytes;
    EXPECT_EQ(ReadBack(stored, set), c.bytes);
    if (literal)
      EXPECT_EQ(stored.size(), c.bytes.size() + 1) << c.bytes;
    else
      EXPECT_LE(stored.size(), c.bytes.size()) << c.bytes;
    // The viewer finds "-C-" and "[X" ... "]" by the stored bytes.
    EXPECT_EQ(stored.substr(literal, c.rawPrefix), c.bytes.substr(0, c.rawPrefix)) << c.bytes;
  }
}

TEST(StoreTextLineTest, WithoutPhraseCodingBytesAsTheyAre) {
  for (const std::string bytes : {"the caf\x82", "\x01 one", "\xb3 bar", ""})
    EXPECT_EQ(StoreTextLine({bytes, 0}, false, UnmatchableSet()), bytes);
}

}  // namespace
}  // namespace tome
