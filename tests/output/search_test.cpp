#include "output/search.h"
#include "output/output_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/main_loop.h"

namespace tome {
namespace {

constexpr uint8_t kCtrlL = 0x0C;

// Searches through the main loop on a 25-row screen: window rows 2..24,
// the hit row 12, prompts and messages on row 25.
class SearchTest : public ViewerFixture {
 protected:
  // A numbered book with some lines replaced: {line, stored bytes}.
  void StartWith(int count, const std::vector<std::pair<int, std::string>>& lines) {
    book = NumberedBook(count);
    for (const auto& [line, bytes] : lines) book.lines[line - 1] = bytes;
    Start(book);
  }
  void Run() {
    platform.PushChar('Q');
    BindOutputCommands(*v);
    MainLoop(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  // Keys for F: the text (none keeps the offered one), Enter, the scope key
  // (Enter keeps the offered one), then any keys for the scan itself.
  void Type(const std::string& text, uint8_t scope = 13, const std::string& during = "") {
    platform.PushText(text);
    platform.PushChar(13);
    platform.PushChar(scope);
    platform.PushText(during);
  }
  // FindText is called directly: a key waiting while the scan runs would be
  // read at its progress steps.
  void Find(const std::string& text, uint8_t scope = 13) {
    Type(text, scope);
    FindText(*v);
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  // Columns of a row painted in the hit attribute.
  std::vector<int> HitCells(int row) {
    std::vector<int> columns;
    for (int column = 1; column <= 80; ++column)
      if (AttrAt(column, row) == v->hitAttr) columns.push_back(column);
    return columns;
  }
  static std::vector<int> Span(int first, int last) {
    std::vector<int> columns;
    for (int c = first; c <= last; ++c) columns.push_back(c);
    return columns;
  }

  BookBuilder book;
};

TEST_F(SearchTest, TheHitStandsOnRow12OrTheWindowStartsAtLine1) {
  const struct { int line, top, row; } cases[] = {{5, 1, 6}, {11, 1, 12}, {500, 490, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    StartWith(600, {{c.line, "Line " + std::to_string(c.line) + " Needle"}});
    Find("needle");
    EXPECT_EQ(v->topLine, c.top);
    EXPECT_EQ(v->linesAbove(), c.top - 1);
    EXPECT_EQ(v->lastHitLine, c.line + 1);
    const int at = static_cast<int>(std::to_string(c.line).size()) + 7;
    EXPECT_EQ(HitCells(c.row), Span(at, at + 5));
    EXPECT_EQ(Row(c.row).substr(at - 1, 6), "Needle");
    EXPECT_EQ(Row(25).substr(0, 4), " L: ");  // the bars are back
  }
}

TEST_F(SearchTest, RAndEnterAndCtrlLRepeatAfterTheLastHit) {
  StartWith(60, {{10, "needle"}, {20, "needle needle"}, {30, "needle"}, {40, "needle"}});
  platform.PushChar('f');
  Type("needle");
  for (uint8_t key : {uint8_t('r'), uint8_t(13), kCtrlL}) platform.PushChar(key);
  Run();
  EXPECT_EQ(v->lastHitLine, 41);
  EXPECT_EQ(v->repeatSearch, 0);
}

TEST_F(SearchTest, ARepeatFindsTheNextLineNotTheSameOneAgain) {
  StartWith(600, {{500, "needle needle"}, {520, "two needles"}});
  Find("NEEDLE");
  EXPECT_EQ(v->topLine, 490);
  RepeatFindText(*v);
  EXPECT_EQ(v->topLine, 510);
  EXPECT_EQ(v->lastHitLine, 521);
  EXPECT_EQ(HitCells(12), Span(5, 10));
  EXPECT_EQ(v->repeatSearch, 0);
}

TEST_F(SearchTest, FailuresShowTheirMessageFor1500Ms) {
  StartWith(600, {{520, "needle"}});
  std::string shown;
  platform.onWait = [&] { shown = Row(25); };

  Find("needle");
  RepeatFindText(*v);  // from line 521 on: nothing
  EXPECT_EQ(shown, Padded(std::string(20, ' ') + "- Repeat (global) search unsuccessful -"));
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");  // the bars are back
  EXPECT_EQ(platform.pausedMs, 1500);
  EXPECT_EQ(v->lastHitLine, 521);  // a failure leaves it
  EXPECT_EQ(v->topLine, 510);      // and the view

  Find("absent");
  EXPECT_EQ(shown, Padded(std::string(25, ' ') + "- Global search unsuccessful -"));
  Find("absent", 'L');
  EXPECT_EQ(shown, Padded(std::string(25, ' ') + "- Local search unsuccessful -"));
  RepeatFindText(*v);
  EXPECT_EQ(shown, Padded(std::string(21, ' ') + "- Repeat (local) search unsuccessful -"));
  EXPECT_EQ(platform.pausedMs, 4 * 1500);
  EXPECT_EQ(v->topLine, 510);
}

TEST_F(SearchTest, TheMessageIsYellowOnBlackOverABlankRow) {
  StartWith(30, {});
  std::vector<uint8_t> attrs;
  platform.onWait = [&] {
    attrs.clear();
    for (int column = 1; column <= 80; ++column) attrs.push_back(AttrAt(column, 25));
  };
  Find("absent");
  ASSERT_EQ(attrs.size(), 80u);
  for (int column = 1; column <= 80; ++column) {
    const bool inMessage = column >= 26 && column <= 55;
    EXPECT_EQ(attrs[column - 1], inMessage ? 0x0E : v->textAttr) << column;
  }
}

TEST_F(SearchTest, EmptyTextScansAndFailsButIsNeverRepeated) {
  StartWith(30, {});
  Find("");
  EXPECT_EQ(platform.pausedMs, 1500);
  platform.PushChar('R');
  platform.PushChar(13);
  platform.PushChar(kCtrlL);
  Run();
  EXPECT_EQ(platform.pausedMs, 1500);
}

TEST_F(SearchTest, PromptsOfferTheLastTextAndScope) {
  StartWith(100, {{40, "needle"}});
  Find("needle", 'l');
  EXPECT_EQ(v->searchGlobal, 0);
  EXPECT_EQ(v->searchText, "needle");
  EXPECT_EQ(v->searchKey, "NEEDLE");
  EXPECT_THROW(FindText(*v), NoMoreKeys);
  EXPECT_EQ(Cells(1, 25, 21), " Text to find: needle");
  platform.PushChar(13);
  EXPECT_THROW(FindText(*v), NoMoreKeys);
  EXPECT_EQ(Cells(1, 25, 31), " <G>lobal or <L>ocal search? L ");
  EXPECT_EQ(platform.Screen().cursorColumn, 30);
  EXPECT_FALSE(platform.Screen().cursorHidden);
}

TEST_F(SearchTest, ATextIsKeptToEightyCharacters) {
  StartWith(20, {{7, std::string(80, 'a') + "b"}});
  v->searchText = std::string(80, 'a') + "c";  // offered, and taken with Enter
  Find("");
  EXPECT_EQ(v->searchText, std::string(80, 'a'));
  EXPECT_EQ(v->lastHitLine, 8);
}

TEST_F(SearchTest, EscAtThePromptsScansNothing) {
  StartWith(100, {{40, "needle"}});
  v->searchFirst = 3;
  platform.PushChar(27);
  FindText(*v);
  EXPECT_EQ(v->searchFirst, 3);
  EXPECT_EQ(v->searchText, "");
  // Esc at the scope question: the text and the range are already taken.
  Find("needle", 27);
  EXPECT_EQ(v->searchText, "needle");
  EXPECT_EQ(v->searchFirst, 1);
  EXPECT_EQ(v->searchLast, 100);
  EXPECT_EQ(v->lastHitLine, 0);
  EXPECT_EQ(platform.pausedMs, 0);
  EXPECT_TRUE(platform.Screen().cursorHidden);
  RepeatFindText(*v);  // the repeat looks for the new text
  EXPECT_EQ(v->lastHitLine, 41);
}

TEST_F(SearchTest, LocalSearchStaysInTheSection) {
  StartWith(300, {{50, "needle"}, {160, "needle"}, {180, "needle"}, {250, "needle"}});
  book.Sections({1, 100, 200});
  Start(book);
  v->topLine = 150;
  Find("needle", 'L');
  EXPECT_EQ(v->lastHitLine, 161);
  EXPECT_EQ(v->searchFirst, 100);
  EXPECT_EQ(v->searchLast, 199);
  RepeatFindText(*v);
  RepeatFindText(*v);
  EXPECT_EQ(v->lastHitLine, 181);  // line 250 lies outside the section

  // A repeat after a hit in another section starts at the section.
  v->lastHitLine = 51;
  RepeatFindText(*v);
  EXPECT_EQ(v->lastHitLine, 161);
}

TEST_F(SearchTest, CaseCountsForAsciiLettersOnlyAndStyleCodesAreIgnored) {
  const struct {
    const char* line;
    const char* text;
    bool found;
  } cases[] = {
      {"a NEEDLE here", "needle", true},
      {"a NeEdLe here", "nEEDLE", true},
      {"a nee\x06"
       "dl\x05"
       "e",
       "needle", true},               // an emphasis inside the word
      {"caf\x82", "CAF\x82", true},   // é matches itself
      {"CAF\x90", "caf\x82", false},  // but not É
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    StartWith(20, {{7, c.line}});
    v->searchText = c.text;  // offered at the prompt: the editor types 32..125 only
    Find("");
    EXPECT_EQ(v->lastHitLine, c.found ? 8 : 0);
  }
}

// What reaches the terminal: the bottom row's field at every present while
// the indicator stands there.
TEST_F(SearchTest, EachProgressValueReachesTheTerminalWhenItIsWritten) {
  struct Case {
    int lines;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {400, {"    ) ", " 20%) ", " 40%) ", " 60%) ", " 80%) ", "100%) "}},
      {500, {"    ) ", " 16%) ", " 32%) ", " 48%) ", " 64%) ", " 80%) ", " 96%) "}},
      {50, {"    ) "}},  // no progress step, but the indicator is shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StartWith(c.lines, {});
    std::vector<std::string> fields;
    platform.onPresent = [&] {
      if (Cells(1, 25, 12) == " Searching (") fields.push_back(Cells(13, 25, 6));
    };
    Find("absent");
    platform.onPresent = nullptr;
    EXPECT_EQ(fields, c.fields);
  }
}

TEST_F(SearchTest, NoProgressStepAtTheFirstLineOfARepeatNorInARangeWithoutOne) {
  StartWith(400, {{159, "needle"}});
  int tests = 0;
  platform.onWait = [&] { tests += Cells(1, 25, 12) == " Searching ("; };
  Find("needle");
  EXPECT_EQ(tests, 1);  // line 80
  tests = 0;
  RepeatFindText(*v);  // from line 160: 240, 320, 400
  EXPECT_EQ(tests, 3);

  book.Sections({1, 81, 151});
  Start(book);
  v->topLine = 100;
  tests = 0;
  Find("absent", 'L');
  EXPECT_EQ(tests, 0);
}

TEST_F(SearchTest, EscStopsTheScanAndOtherKeysAreDropped) {
  StartWith(400, {{300, "needle"}});
  Type("needle", 13, "\x1B");  // waiting at the first progress step
  FindText(*v);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(v->topLine, 1);
  EXPECT_EQ(v->lastHitLine, 0);
  EXPECT_EQ(platform.pausedMs, 0);
  EXPECT_EQ(Row(2), Padded("Line 1"));
  EXPECT_EQ(Row(25).substr(0, 4), " L: ");

  Type("needle", 13, "x");
  platform.PushScan(27);  // an extended code is no Esc
  FindText(*v);
  EXPECT_EQ(platform.KeysLeft(), 0u);
  EXPECT_EQ(v->lastHitLine, 301);
}

// Where the matched characters stand on screen: after the margin for text
// lines, from column 1 for picture lines, without hidden prefixes and hidden
// characters, moved by the sideways shift, and only inside columns 1..80
// where no shift sign stands.
TEST_F(SearchTest, TheHighlightLandsOnTheCharactersShown) {
  const std::string longLine = std::string(74, 'x') + " needle";
  // A plain picture line of the cells x*2, n, e*2, d, l, e: "xxneedle".
  const std::string kPicture(
      "\0x\x02n\x01"
      "e\x02"
      "d\x01l\x01"
      "e\x01",
      13);
  const struct {
    const char* what;
    std::string line;
    int margin, shift;
    std::vector<int> columns;
  } cases[] = {
      {"plain", "ab needle", 0, 0, Span(4, 9)},
      {"margin", "ab needle", 4, 0, Span(8, 13)},
      {"shift", "ab needle", 4, 3, Span(5, 10)},
      {"shifted past the left edge: column 1 holds the shift sign", "ab needle", 4, 10,
       Span(2, 3)},
      {"past column 80: column 80 holds the sign", longLine, 2, 0, Span(78, 79)},
      {"ending in column 80", std::string(73, 'x') + " needle", 0, 0, Span(75, 80)},
      {"screen-only", "-C-ab needle", 4, 0, Span(8, 13)},
      {"link", "[Xrun:prog]ab needle", 4, 0, Span(8, 13)},
      {"hidden characters",
       "a\x1F"
       "b\x1F"
       " needle",
       4, 0, Span(8, 13)},
      {"tab and phrase", "\t\x84needle", 0, 0, Span(14, 19)},  // " the " is phrase 132
      {"picture", kPicture, 4, 0, Span(3, 8)},
      {"picture shifted", kPicture, 4, 2, Span(2, 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    book = NumberedBook(20);
    book.image.SetByte(offset::kPhraseCoding, 1);
    book.image.SetByte(offset::kLeftMargin, static_cast<uint8_t>(c.margin));
    book.lines[2] = c.line;
    Start(book);
    v->hShift = static_cast<uint8_t>(c.shift);
    Find("needle");
    ASSERT_EQ(v->lastHitLine, 4);
    EXPECT_EQ(HitCells(4), c.columns);
    EXPECT_EQ(HitCells(5), std::vector<int>{});
  }
}

TEST_F(SearchTest, AHitMovesAFollowingBlock) {
  StartWith(600, {{500, "needle"}});
  platform.PushChar('B');  // anchor at line 23
  Run();
  Find("needle");
  EXPECT_EQ(v->markFirst, 23);
  EXPECT_EQ(v->markLast, 512);
}

}  // namespace
}  // namespace tome
