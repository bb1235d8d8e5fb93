// What LoadTerminalCaps copies out of a terminfo entry, against ncurses
// asked directly, capability by capability and value by value, on terminal
// types with the forms that matter: decimal numbers with and without %i and
// padding, characters (%c), terminals with rep, hidden lines, direct colour.
#include "platform/terminal_caps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_decoder.h"

// Last: <term.h> defines many short lower-case macros.
#include <term.h>

namespace tome {
namespace {

std::string* gOut = nullptr;
int Collect(int c) {
  gOut->push_back(static_cast<char>(c));
  return c;
}

// ncurses' own answers for the current entry.
const char* Capability(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

std::string Sent(const char* text) {
  std::string out;
  gOut = &out;
  tputs(text, 1, Collect);
  gOut = nullptr;
  return out;
}

std::string Expansion(const char* capability, long p1, long p2 = 0) {
  return Sent(tparm(capability, p1, p2, 0L, 0L, 0L, 0L, 0L, 0L, 0L));
}

// Every value a parameterised capability is prepared for matches tparm's.
void ExpectSameExpansions(const char* name, const ParamString& prepared, int limit1,
                          int limit2 = 0) {
  const char* capability = Capability(name);
  ASSERT_EQ(prepared.Present(), capability != nullptr && *capability != '\0') << name;
  if (!prepared.Present()) return;
  for (int p1 = 0; p1 < limit1; ++p1) {
    for (int p2 = 0; p2 < (limit2 > 0 ? limit2 : 1); ++p2) {
      const std::string expected = Expansion(capability, p1, p2);
      ASSERT_EQ(prepared.Expanded(p1, p2), expected) << name << " " << p1 << "," << p2;
      ASSERT_EQ(prepared.Cost(p1, p2), expected.empty() ? kNoCapability : int(expected.size()))
          << name << " " << p1 << "," << p2;
    }
  }
}

class TerminalCapsEntryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalCapsEntryTest, EverythingCopiedMatchesNcursesByName) {
  std::string error;
  std::optional<TerminalCaps> loaded = LoadTerminalCaps(GetParam(), error);
  int status = 0;
  if (setupterm(GetParam(), STDOUT_FILENO, &status) != 0) GTEST_SKIP() << "not installed";
  ASSERT_TRUE(loaded) << error;
  const TerminalCaps& caps = *loaded;

  EXPECT_EQ(caps.colours, std::max(tigetnum("colors"), 0));
  EXPECT_EQ(caps.clearScreen, Capability("clear") ? Sent(Capability("clear")) : "");
  EXPECT_EQ(caps.clearToEndOfLine, Capability("el") ? Sent(Capability("el")) : "");
  EXPECT_EQ(caps.resetCursorStyle, Capability("Se") ? Sent(Capability("Se")) : "");
  EXPECT_EQ(caps.altCharsetPairs, Capability("acsc") ? Capability("acsc") : "");

  ExpectSameExpansions("cup", caps.cursorAddress, kCapsRows, kCapsColumns);
  ExpectSameExpansions("hpa", caps.columnAddress, kCapsColumns);
  ExpectSameExpansions("vpa", caps.rowAddress, kCapsRows);
  ExpectSameExpansions("cuf", caps.cursorRightBy, kCapsColumns + 1);
  ExpectSameExpansions("cub", caps.cursorLeftBy, kCapsColumns + 1);
  ExpectSameExpansions("cud", caps.cursorDownBy, kCapsRows + 1);
  ExpectSameExpansions("cuu", caps.cursorUpBy, kCapsRows + 1);
  ExpectSameExpansions("ech", caps.eraseChars, kCapsColumns + 1);
  if (tigetflag("da") <= 0 && tigetflag("db") <= 0) {
    ExpectSameExpansions("il", caps.insertLines, kCapsRows + 1);
    ExpectSameExpansions("dl", caps.deleteLines, kCapsRows + 1);
  } else {
    EXPECT_FALSE(caps.insertLines.Present());
  }
  // rep: the part after the repeated character, for every count used.
  if (caps.repeatLast.Present()) {
    for (int n = 2; n <= kCapsColumns; ++n) {
      ASSERT_EQ(caps.repeatLast.Expanded(n), Expansion(Capability("rep"), 'x', n).substr(1)) << n;
    }
  }

  std::vector<std::string> styles;
  if (const char* ss = Capability("Ss")) {
    for (int i = 0; i < 7; ++i) styles.push_back(Expansion(ss, i));
  }
  EXPECT_EQ(caps.cursorStyle, styles);

  // The keys in the order the decoder names them, which decides between two
  // names for one sequence.
  std::vector<std::pair<std::string, std::string>> keys;
  for (std::string_view name : KeyCapabilityNames()) {
    const char* sequence = Capability(std::string(name).c_str());
    if (sequence != nullptr && *sequence != '\0') keys.emplace_back(name, sequence);
  }
  EXPECT_EQ(caps.keys, keys);
  del_curterm(cur_term);
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalCapsEntryTest,
                         ::testing::Values("xterm-256color", "xterm", "screen", "tmux-256color",
                                           "linux", "vt100", "vt52", "ansi", "rxvt-unicode",
                                           "putty", "xterm-direct", "adm3a", "tvi925", "wy50",
                                           "hp2621", "hpterm", "cons25", "sun"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tome
