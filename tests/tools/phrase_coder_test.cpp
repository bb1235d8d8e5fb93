#include "tools/phrase_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/word_chain.h"
#include "tests/tools/tool_test_support.h"

namespace tome {
namespace {

std::vector<std::string> ProseLines() {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../bench/data/prose.txt";
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The phrases chosen for the prose sample, chosen once for all tests.
const PhraseSet& ProseSet() {
  static const PhraseSet set = ChoosePhrases(ProseLines());
  return set;
}

// Every phrase in its class length, printable (32..254), not the hidden
// character, all distinct, and the four fixed phrases in place.
void ExpectWellFormed(const PhraseSet& set, uint8_t hiddenChar) {
  std::set<std::string> seen;
  for (int code = kFirstPhraseCode; code <= kLastPhraseCode; ++code) {
    const std::string& p = set.phrases[code - kFirstPhraseCode];
    EXPECT_EQ(p.size(), size_t(PhraseLength(code))) << "code " << code << " \"" << p << "\"";
    for (char ch : p) {
      auto c = static_cast<uint8_t>(ch);
      EXPECT_TRUE(c >= 32 && c <= 254 && c != hiddenChar) << "code " << code << " byte " << int(c);
    }
    EXPECT_TRUE(seen.insert(p).second) << "code " << code << " repeats \"" << p << "\"";
  }
  EXPECT_EQ(set.phrases[127 - kFirstPhraseCode], " will ");
  EXPECT_EQ(set.phrases[132 - kFirstPhraseCode], " the ");
  EXPECT_EQ(set.phrases[151 - kFirstPhraseCode], " the");
  EXPECT_EQ(set.phrases[213 - kFirstPhraseCode], "s ");
}

// UnmatchableSet with some codes given phrases of their own.
PhraseSet SetWith(const std::vector<std::pair<int, std::string>>& phrases) {
  PhraseSet set = UnmatchableSet();
  for (const auto& [code, text] : phrases) set.phrases[code - kFirstPhraseCode] = text;
  return set;
}

bool HasCodeBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return uint8_t(c) >= kFirstPhraseCode && uint8_t(c) <= kLastPhraseCode;
  });
}

// A line without bytes 127..254 always codes; one with them may not. A
// coding is never longer than the text and decodes to it, which also means
// that no byte 127..254 was left standing for itself (it would decode to a
// phrase of two or more characters).
void ExpectRoundTrip(const std::string& text, const PhraseSet& set, size_t rawPrefix = 0) {
  const std::optional<std::string> coded = EncodeLine(text, set, rawPrefix);
  if (!coded) {
    EXPECT_TRUE(HasCodeBytes(text)) << "\"" << text << "\" was not coded";
    return;
  }
  EXPECT_LE(coded->size(), text.size()) << "\"" << text << "\"";
  EXPECT_EQ(DecodeLine(*coded, set), text);
}

// The bytes of a coded line, which must exist.
std::string Coded(std::string_view text, const PhraseSet& set, size_t rawPrefix = 0) {
  std::optional<std::string> coded = EncodeLine(text, set, rawPrefix);
  EXPECT_TRUE(coded.has_value()) << "\"" << text << "\" was not coded";
  return coded.value_or("");
}

TEST(PhraseLengthTest, ClassesByCode) {
  const std::vector<std::pair<int, int>> cases = {{127, 6}, {131, 6}, {132, 5}, {150, 5},
                                                  {151, 4}, {174, 4}, {175, 3}, {212, 3},
                                                  {213, 2}, {254, 2}, {126, 0}, {255, 0}};
  for (auto [code, length] : cases) EXPECT_EQ(PhraseLength(code), length) << code;
}

TEST(ChoosePhrasesTest, WellFormedForAnyText) {
  const std::vector<std::string> tiny = {"ab", "the cat"};
  // Tabs, style codes, form feeds, control bytes and byte 255 between words.
  const std::vector<std::string> coded = {
      "\tthe\x06 emphasis\x05 and\x10 more\x11 of\x03 it\x04", "\x0c page\x02 break\xff the end",
      std::string("nul\0in the middle", 17), "the the the the the the the"};
  ExpectWellFormed(ChoosePhrases({}), 0);
  ExpectWellFormed(ChoosePhrases(tiny), 0);
  ExpectWellFormed(ChoosePhrases(coded), 0);
  ExpectWellFormed(ProseSet(), 0);
}

TEST(ChoosePhrasesTest, NeverUsesTheHiddenCharacter) {
  // 'a' is in many of the best phrases of English ("an", "and", " a ");
  // '~' stands all through these lines.
  ExpectWellFormed(ChoosePhrases(ProseLines(), 'a'), 'a');
  std::vector<std::string> marked;
  for (const std::string& line : ProseLines()) {
    std::string m = line;
    for (size_t i = 0; i < m.size(); i += 3) m.insert(i, 1, '~');
    marked.push_back(m);
  }
  PhraseSet set = ChoosePhrases(marked, '~');
  ExpectWellFormed(set, '~');
  for (const std::string& line : marked) ExpectRoundTrip(line, set);
}

TEST(ChoosePhrasesTest, SameLinesSameSet) {
  EXPECT_EQ(ChoosePhrases(ProseLines()).phrases, ProseSet().phrases);
}

// Equal lines are counted once with their number; the choice must be the
// same as when every copy is parsed, whatever their order.
TEST(ChoosePhrasesTest, RepeatedLinesWeighAsTheirCopies) {
  const std::vector<std::string> prose = ProseLines();
  std::vector<std::string> twice = prose;
  twice.insert(twice.end(), prose.begin(), prose.end());
  EXPECT_EQ(ChoosePhrases(twice).phrases, ProseSet().phrases);
  // One line many times over outweighs the rest of the text.
  std::vector<std::string> loud = prose;
  for (int i = 0; i < 2000; ++i) loud.insert(loud.begin() + i % 300, "zyzzyva quagga");
  const PhraseSet set = ChoosePhrases(loud);
  EXPECT_LE(Coded("zyzzyva quagga", set).size(), 4u);
}

TEST(ChoosePhrasesTest, PacksEnglishProseWell) {
  const std::vector<std::string> lines = ProseLines();
  ASSERT_GT(lines.size(), 300u);
  const PhraseSet& set = ProseSet();
  size_t plain = 0, stored = 0;
  for (const std::string& line : lines) {
    plain += line.size();
    stored += Coded(line, set).size();
  }
  // The most frequent substrings of each length alone give about 0.59 here.
  EXPECT_LT(double(stored) / double(plain), 0.53);
}

// Prose with framed tables in CP437 line drawing (columns of varying
// widths), rules and bulleted lists between its paragraphs.
std::vector<std::string> ProseWithTables() {
  const std::string h = "\xc4", v = "\xb3";  // ─ │
  auto rule = [&](const char* left, const char* joint, const char* right, int a, int b) {
    std::string s = "  " + std::string(left);
    for (int i = 0; i < a; ++i) s += h;
    s += joint;
    for (int i = 0; i < b; ++i) s += h;
    return s + right;
  };
  auto cell = [](std::string text, int width) {
    text.resize(size_t(width), ' ');
    return text;
  };
  std::vector<std::string> lines;
  const std::vector<std::string> prose = ProseLines();
  for (size_t i = 0; i < prose.size(); ++i) {
    lines.push_back(prose[i]);
    if (i % 20 != 19) continue;
    const int a = 10 + int(i % 7), b = 30 + int(i % 11);
    lines.push_back(rule("\xda", "\xc2", "\xbf", a, b));  // ┌ ┬ ┐
    for (int row = 0; row < 4; ++row) {
      const std::string& words = prose[(i + row) % prose.size()];
      lines.push_back("  " + v + " " + cell(words.substr(0, 6), a - 2) + " " + v + " " +
                      cell(words.substr(std::min<size_t>(6, words.size()), 20), b - 2) + " " + v);
      if (row == 1) lines.push_back(rule("\xc3", "\xc5", "\xb4", a, b));  // ├ ┼ ┤
    }
    lines.push_back(rule("\xc0", "\xc1", "\xd9", a, b));         // └ ┴ ┘
    lines.push_back(std::string(28, '\xcd'));                    // ═
    lines.push_back("  \xfe " + prose[(i + 5) % prose.size()]);  // ■
  }
  return lines;
}

TEST(ChoosePhrasesTest, CodesLinesWithGraphicsToo) {
  const std::vector<std::string> lines = ProseWithTables();
  const PhraseSet set = ChoosePhrases(lines);
  ExpectWellFormed(set, 0);
  EXPECT_EQ(ChoosePhrases(lines).phrases, set.phrases);
  size_t graphics = 0, literal = 0, plain = 0, stored = 0;
  for (const std::string& line : lines) {
    ExpectRoundTrip(line, set);
    const std::optional<std::string> coded = EncodeLine(line, set);
    graphics += HasCodeBytes(line);
    literal += !coded;
    plain += line.size();
    stored += coded ? coded->size() : line.size() + 1;
  }
  ASSERT_GT(graphics, 200u);
  // Every table, rule and list line comes out coded, and the whole packs
  // about as well as prose alone.
  EXPECT_EQ(literal, 0u);
  EXPECT_LT(double(stored) / double(plain), 0.5);
}

// A large text is chosen for on several threads; the set must be the one
// a single thread chooses, however many there are.
TEST(ChoosePhrasesTest, SameSetOnAnyNumberOfThreads) {
  const std::vector<std::string> chain = bench::ChainBook(ProseLines(), 5000);
  std::vector<std::string> tables = ProseWithTables();
  tables.insert(tables.end(), chain.begin(), chain.begin() + 2500);
  const struct {
    const char* name;
    const std::vector<std::string>& lines;
    uint8_t hiddenChar;
  } cases[] = {
      {"chained prose", chain, 0},
      {"chained prose, 'e' hidden", chain, 'e'},
      {"prose with tables", tables, 0},
  };
  for (const auto& c : cases) {
    const PhraseSet alone = ChoosePhrases(c.lines, c.hiddenChar, 1);
    for (int threads : {2, 3, 8})
      EXPECT_EQ(ChoosePhrases(c.lines, c.hiddenChar, threads).phrases, alone.phrases)
          << c.name << ", " << threads << " threads";
  }
}

TEST(ChoosePhrasesTest, TakesTheTextsOwnRepeatedWords) {
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i)
    lines.push_back("quokka said xylophone to quokka " + std::to_string(i));
  const PhraseSet set = ChoosePhrases(lines);
  // 32 characters of text before the number; little more than a byte a word is left.
  EXPECT_LE(Coded(lines[7], set).size(), 10u);
}

TEST(EncodeLineTest, RoundTripsTrickyLines) {
  const PhraseSet& prose = ProseSet();
  const std::vector<std::string> lines = {
      "",
      "a",
      " will ",
      " will the",
      "s s s s s s",
      "      ",
      "eeeeeeeeeee",
      "\tthe\tthe\t",
      "\x06The\x05 \x10 will \x11\x03the\x04",
      "\x0c the end \x0c",
      std::string("the\0the\0", 8),
      "\x01the first byte is one",
      "\xff the byte 255 is no code \xff",
      "-C-This line is for the screen only",
      "[Xprog.exe]Run the program",
      std::string(255, 'e'),
      std::string(300, ' '),
  };
  for (const std::string& line : lines) {
    ExpectRoundTrip(line, prose);
    ExpectRoundTrip(line, UnmatchableSet());
  }
}

TEST(EncodeLineTest, RoundTripsRandomLines) {
  std::mt19937 random(12345);
  // Words, CP437 graphics (a rule, a table border, an accented word) and,
  // now and then, any byte at all.
  const std::vector<std::string> words = {
      "the", "and",  "will", "there", " ",    "  ",           ",",      ".",      "s", "e",
      "\t",  "\x06", "\x05", "ing",   "tion", "\xc4\xc4\xc4", " \xb3 ", "caf\x82"};
  std::vector<std::string> lines;
  for (int n = 0; n < 400; ++n) {
    std::string line;
    size_t length = random() % 90;
    while (line.size() < length) {
      if (random() % 8 == 0)
        line.push_back(static_cast<char>(random() % 256));
      else
        line += words[random() % words.size()];
    }
    lines.push_back(line);
  }
  const PhraseSet own = ChoosePhrases(lines, 0x1f);
  const PhraseSet& prose = ProseSet();
  for (const std::string& line : lines) {
    ExpectRoundTrip(line, own);
    ExpectRoundTrip(line, prose);
    ExpectRoundTrip(line, own, line.size() / 3);
  }
}

TEST(EncodeLineTest, FindsTheShortestCoding) {
  struct Case {
    std::vector<std::pair<int, std::string>> phrases;
    std::string text;
    size_t bytes;
  };
  const std::vector<Case> cases = {
      // Longest first: "abcd" e f (3); best: "ab" "cdef" (2).
      {{{152, "abcd"}, {153, "cdef"}, {214, "ab"}}, "abcdef", 2},
      // Phrase at once: "xa" b c d e (5); best: x "abcde" (2).
      {{{214, "xa"}, {133, "abcde"}}, "xabcde", 2},
      // Same again inside a longer line.
      {{{152, "abcd"}, {153, "cdef"}, {214, "ab"}}, "zz abcdef abcdef", 8},
      // A byte 127..254 may not stand alone, so the best coding puts it in a phrase.
      // Unconstrained: "ab" \x82 (2); covered: a "b\x82" (2).
      {{{214, "ab"}, {215, "b\x82"}}, "ab\x82", 2},
      // Unconstrained: "abcd" \x82 (2); covered: a b c "d\x82" (4).
      {{{152, "abcd"}, {214, "d\x82"}}, "abcd\x82", 4},
      // A rule of eight: "──────" "──" (2).
      {{{128, "\xc4\xc4\xc4\xc4\xc4\xc4"}, {214, "\xc4\xc4"}}, std::string(8, '\xc4'), 2},
      // A table row: "  │ " k e y " │" (5).
      {{{152, "  \xb3 "}, {214, " \xb3"}}, "  \xb3 key \xb3", 5},
  };
  for (const Case& c : cases) {
    const PhraseSet set = SetWith(c.phrases);
    const std::string coded = Coded(c.text, set);
    EXPECT_EQ(coded.size(), c.bytes) << c.text;
    EXPECT_EQ(DecodeLine(coded, set), c.text);
  }
}

TEST(EncodeLineTest, GivesNothingWhenNoPhrasesCoverTheCodeBytes) {
  struct Case {
    std::vector<std::pair<int, std::string>> phrases;
    std::string text;
    size_t rawPrefix;
  };
  const std::vector<Case> cases = {
      {{}, "caf\x82", 0},
      {{{214, "\x82\x82"}}, "\x82", 0},
      // Three rule characters: a phrase of two leaves one over.
      {{{214, "\xc4\xc4"}}, std::string(3, '\xc4'), 0},
      // The phrase would cover it, but the raw prefix must stay as it is.
      {{{214, "X\x82"}}, "[X\x82] run", 4},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(EncodeLine(c.text, SetWith(c.phrases), c.rawPrefix).has_value()) << c.text;
}

TEST(EncodeLineTest, UsesPhraseCodes) {
  PhraseSet set = UnmatchableSet();
  set.phrases[127 - kFirstPhraseCode] = " will ";
  set.phrases[213 - kFirstPhraseCode] = "s ";
  EXPECT_EQ(Coded("it will s", set), "it\x7fs");
  EXPECT_EQ(Coded("ss s", set), "s\xd5s");
  EXPECT_EQ(Coded("nothing to code", set), "nothing to code");
}

TEST(EncodeLineTest, KeepsTheRawPrefixAsItIs) {
  PhraseSet set = UnmatchableSet();
  set.phrases[214 - kFirstPhraseCode] = "-C";
  set.phrases[215 - kFirstPhraseCode] = "[X";
  set.phrases[216 - kFirstPhraseCode] = "e]";
  set.phrases[151 - kFirstPhraseCode] = " the";
  struct Case {
    std::string text;
    size_t rawPrefix;
  };
  const std::vector<Case> cases = {
      {"-C- the end", 3},
      {"[Xprog.exe] the program", 11},
      {"[X", 2},
      {"-C", 5},  // a prefix longer than the text keeps all of it
  };
  for (const Case& c : cases) {
    // Without the prefix the phrases would take its bytes.
    EXPECT_NE(Coded(c.text, set).substr(0, 2), c.text.substr(0, 2)) << c.text;
    const std::string coded = Coded(c.text, set, c.rawPrefix);
    const size_t raw = std::min(c.rawPrefix, c.text.size());
    EXPECT_EQ(coded.substr(0, raw), c.text.substr(0, raw));
    EXPECT_EQ(DecodeLine(coded, set), c.text);
  }
  EXPECT_EQ(Coded("-C- the end", set, 3), "-C-\x97 end");
}

TEST(DecodeLineTest, ExpandsCodesOnly) {
  PhraseSet set = UnmatchableSet();
  set.phrases[0] = " will ";
  set.phrases[127] = "ab";
  EXPECT_EQ(DecodeLine("\x7f\xfe\xff\x01\x09", set), " will ab\xff\x01\x09");
}

}  // namespace
}  // namespace tome
