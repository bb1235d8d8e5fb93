// The viewer on each kind of terminal a reader may have: 16, 8 and no
// colours, terminals without bce, ech or rep (screen, vt100, which also
// needs padding), no colour asked for, and a locale that is not UTF-8, at
// 24 to 50 rows. Everything the program sends is recorded (tmux
// pipe-pane): it never holds a terminfo delay ("$<"), and outside UTF-8 no
// byte above 127. The screen has exactly the layout of xterm-256color (so
// no bar text is lost in monochrome either), and no text on it takes its
// own background's colour. Each size and scheme is one test: its reference
// viewer runs once, and every terminal type of that size and scheme is
// compared with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

const std::string kNav = std::string(FIXTURE_DIR) + "/nav";

struct TerminalType {
  const char* name;  // for the test's name
  const char* term;
  int colours;  // what the viewer shows: 16, 8, or 0 (monochrome)
  std::vector<std::pair<std::string, std::string>> environment;
  int rows;
  const char* scheme;  // the colour scheme argument
};

const std::vector<std::pair<std::string, std::string>> kNoColour = {{"NO_COLOR", "1"}};
const std::vector<std::pair<std::string, std::string>> kLangC = {
    {"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C"}};

// What a screen shows after the first PgDn, plain; the reference is
// xterm-256color in a UTF-8 locale with the same rows and scheme.
struct Shown {
  std::string plain, escaped, output;
};

Shown ShowAfterPageDown(const TerminalType& t) {
  SessionOptions options;
  options.term = t.term;
  options.environment = t.environment;
  options.rows = t.rows;
  TmuxSession s({kNav, t.scheme}, options);
  Shown shown;
  if (!s.started() || !s.WaitForText("<Q>uit", 8000)) return shown;
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("tome-e2e-output-" + std::to_string(getpid()) + "-" + t.name))
                              .string();
  std::filesystem::remove(log);
  s.Tmux({"pipe-pane", "-o", "cat >> '" + log + "'"});
  // A resize within the same text mode repaints everything, now recorded.
  s.Resize(80, t.rows + 1);
  s.Resize(80, t.rows);
  s.SendKeys({"NPage"});
  const bool paged = s.WaitUntil(
      [&] {
        return s.Row(2).rfind("Line 0", 0) == 0 &&
               s.Row(2) != "Line 001 first emphasis second third";
      },
      5000);
  EXPECT_TRUE(paged) << "PgDn did not move the text: " << s.Row(2);
  s.SendKeys({"Right"});  // the text shifted: both marks, every row redrawn
  // The shift mark in column 1 ("<" where the terminal has no guillemet).
  const bool shifted = s.WaitUntil(
      [&] { return s.Row(2).rfind("\u00AB", 0) == 0 || s.Row(2).rfind("<", 0) == 0; }, 2000);
  EXPECT_TRUE(shifted) << "the shift mark did not show: " << s.Row(2);
  s.SendKeys({"Left"});
  const bool back = s.WaitUntil([&] { return s.Row(2).rfind("Line 0", 0) == 0; }, 2000);
  EXPECT_TRUE(back) << "the text did not shift back: " << s.Row(2);
  // Let the last keys' output arrive, then read the screen and the record.
  std::string previous;
  s.WaitUntil(
      [&] {
        std::string now = s.Capture();
        bool settled = now == previous;
        previous = now;
        return settled;
      },
      3000);
  shown.plain = s.Capture();
  shown.escaped = s.CaptureWithEscapes();
  s.Tmux({"pipe-pane"});
  std::ifstream file(log, std::ios::binary);
  shown.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  std::filesystem::remove(log);
  return shown;
}

// One cell of an escaped capture: its first byte and its colours (ANSI
// 0..15; -1 the terminal's own).
struct Cell {
  unsigned char first;
  int fg, bg;
  bool reverse;
};

// The cells of an escaped capture, row by row (a row's attributes carry
// on from the row before, as tmux writes them).
std::vector<std::vector<Cell>> Cells(const std::string& escaped) {
  std::vector<std::vector<Cell>> rows;
  std::istringstream lines(escaped);
  int fg = -1, bg = -1;
  bool reverse = false;
  for (std::string line; std::getline(lines, line);) {
    std::vector<Cell>& cells = rows.emplace_back();
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        std::stringstream codes(line.substr(i + 2, end - i - 2));
        for (std::string code; std::getline(codes, code, ';');) {
          int n = code.empty() ? 0 : std::atoi(code.c_str());
          if (n == 0) {
            fg = bg = -1;
            reverse = false;
          } else if (n == 7) {
            reverse = true;
          } else if (n >= 30 && n <= 37) {
            fg = n - 30;
          } else if (n >= 90 && n <= 97) {
            fg = n - 90 + 8;
          } else if (n >= 40 && n <= 47) {
            bg = n - 40;
          } else if (n >= 100 && n <= 107) {
            bg = n - 100 + 8;
          } else if (n == 39) {
            fg = -1;
          } else if (n == 49) {
            bg = -1;
          }
        }
        i = end + 1;
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(line[i]);
      cells.push_back({c, fg, bg, reverse});
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
  }
  return rows;
}

// The text cells whose colour equals their background.
std::vector<std::string> UnreadableCells(const std::vector<std::vector<Cell>>& rows) {
  std::vector<std::string> found;
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      const Cell& c = rows[row][column];
      if (c.first != ' ' && c.fg >= 0 && c.fg == c.bg && !c.reverse) {
        found.push_back("row " + std::to_string(row + 1) + " column " + std::to_string(column + 1));
      }
    }
  }
  return found;
}

// The cells, over the whole screen width, whose background is not a colour:
// every attribute of these screens has one, also where a line's tail was
// cleared rather than written.
std::vector<std::string> CellsWithoutBackground(const std::vector<std::vector<Cell>>& rows) {
  std::vector<std::string> found;
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < 80; ++column) {
      if (column >= rows[row].size() || rows[row][column].bg < 0) {
        found.push_back("row " + std::to_string(row + 1) + " column " + std::to_string(column + 1));
      }
    }
  }
  return found;
}

// The backgrounds of all cells, row by row.
std::vector<std::vector<int>> Backgrounds(const std::vector<std::vector<Cell>>& rows) {
  std::vector<std::vector<int>> backgrounds;
  for (const std::vector<Cell>& cells : rows) {
    std::vector<int>& row = backgrounds.emplace_back();
    for (const Cell& c : cells) row.push_back(c.bg);
  }
  return backgrounds;
}

// One terminal type's screen against the reference of its size and scheme.
void ExpectLikeTheReference(const TerminalType& t, const Shown& shown, const Shown& reference) {
  ASSERT_FALSE(shown.plain.empty()) << "the viewer did not start";
  ASSERT_FALSE(shown.output.empty()) << "nothing was recorded";
  EXPECT_EQ(shown.output.find("$<"), std::string::npos);

  const bool utf8 = t.environment != kLangC;
  if (utf8) {
    EXPECT_EQ(shown.plain, reference.plain);
  } else {
    for (char c : shown.output) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    // Letters and digits stand where they stand in UTF-8; the graphics differ.
    std::istringstream got(shown.plain), want(reference.plain);
    std::string a, b;
    for (int row = 1; std::getline(want, b); ++row) {
      std::getline(got, a);
      std::string letters;  // one character a cell: the multi-byte glyphs as '.'
      for (char c : b) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 && u < 0xC0) continue;
        letters += std::isalnum(u) ? c : '.';
      }
      for (size_t i = 0; i < letters.size() && i < a.size(); ++i) {
        if (letters[i] != '.') {
          EXPECT_EQ(a[i], letters[i]) << "row " << row << ": " << a;
        }
      }
    }
  }
  const std::vector<std::vector<Cell>> cells = Cells(shown.escaped);
  const std::vector<std::string> unreadable = UnreadableCells(cells);
  EXPECT_TRUE(unreadable.empty()) << unreadable.size() << " cells, first " << unreadable[0];
  if (t.colours > 0) {
    const std::vector<std::string> uncoloured = CellsWithoutBackground(cells);
    EXPECT_TRUE(uncoloured.empty()) << uncoloured.size() << " cells, first " << uncoloured[0];
  }
  if (t.colours == 16) {
    EXPECT_EQ(Backgrounds(cells), Backgrounds(Cells(reference.escaped)));
  }
}

std::vector<TerminalType> Types() {
  std::vector<TerminalType> types;
  for (int rows : {24, 25, 30, 43, 50}) {
    types.push_back({"xterm_256color", "xterm-256color", 16, {}, rows, "0"});
    types.push_back({"xterm", "xterm", 8, {}, rows, "0"});
    types.push_back({"linux", "linux", 8, {}, rows, "0"});
    types.push_back({"screen", "screen", 8, {}, rows, "0"});
    types.push_back({"vt100", "vt100", 0, {}, rows, "0"});
    types.push_back({"no_color", "xterm-256color", 0, kNoColour, rows, "0"});
    types.push_back({"lang_c", "xterm-256color", 16, kLangC, rows, "0"});
  }
  for (const char* scheme : {"3", "6", "15"}) {
    types.push_back({"xterm", "xterm", 8, {}, 25, scheme});
    types.push_back({"linux", "linux", 8, {}, 25, scheme});
    types.push_back({"no_color", "xterm-256color", 0, kNoColour, 25, scheme});
  }
  return types;
}

struct SizeAndScheme {
  int rows;
  std::string scheme;
};

void PrintTo(const SizeAndScheme& s, std::ostream* os) {
  *os << s.rows << "_rows_scheme" << s.scheme;
}

// Every size and scheme that some terminal type is shown at.
std::vector<SizeAndScheme> SizesAndSchemes() {
  std::vector<SizeAndScheme> found;
  for (const TerminalType& t : Types()) {
    const bool seen = std::any_of(found.begin(), found.end(), [&](const SizeAndScheme& s) {
      return s.rows == t.rows && s.scheme == t.scheme;
    });
    if (!seen) found.push_back({t.rows, t.scheme});
  }
  return found;
}

class TerminalTypeTest : public ::testing::TestWithParam<SizeAndScheme> {
 protected:
  void SetUp() override {
    if (access(kNav.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
  }
};

TEST_P(TerminalTypeTest, NoDelaysReadableBarsAndTheSameLayout) {
  const SizeAndScheme& size = GetParam();
  const TerminalType referenceType{
      "reference", "xterm-256color", 16, {}, size.rows, size.scheme.c_str()};
  const Shown reference = ShowAfterPageDown(referenceType);
  ASSERT_FALSE(reference.plain.empty()) << "the reference viewer did not start";
  for (const TerminalType& t : Types()) {
    if (t.rows != size.rows || t.scheme != size.scheme) continue;
    SCOPED_TRACE(t.name);
    // The reference's own terminal type is checked on the reference's run.
    const bool asReference = t.term == std::string("xterm-256color") && t.environment.empty();
    ExpectLikeTheReference(t, asReference ? reference : ShowAfterPageDown(t), reference);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalTypeTest, ::testing::ValuesIn(SizesAndSchemes()),
                         [](const ::testing::TestParamInfo<SizeAndScheme>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

}  // namespace
}  // namespace tome::e2e
