#include "platform/terminal_caps.h"

#include <unistd.h>

#include "platform/key_decoder.h"

// Last: <term.h> defines many short lower-case macros (lines, columns, ...).
#include <term.h>

namespace tome {

namespace {

// A string capability by its terminfo name; empty when absent.
std::string Str(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

// `capability` expanded with one or two parameters; empty when absent.
std::string Expand(const std::string& capability, long p1, long p2 = 0) {
  if (capability.empty()) return "";
  const char* out = tparm(capability.c_str(), p1, p2, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out ? out : "";
}

// `capability` expanded for 0 .. count - 1, the values below `first` left
// empty; no table when the capability is absent.
std::vector<std::string> ExpandEach(const std::string& capability, int count, int first = 0) {
  std::vector<std::string> table;
  if (capability.empty()) return table;
  table.reserve(count);
  for (int i = 0; i < count; ++i) table.push_back(i < first ? "" : Expand(capability, i));
  return table;
}

}  // namespace

const std::string& TerminalCaps::At(const std::vector<std::string>& table, int index) {
  static const std::string kNone;
  if (index < 0 || index >= static_cast<int>(table.size())) return kNone;
  return table[index];
}

std::optional<TerminalCaps> LoadTerminalCaps(const std::string& terminalType, std::string& error) {
  if (terminalType.empty()) {
    error = "the terminal type is not set (TERM is empty)";
    return std::nullopt;
  }
  int status = 0;
  if (setupterm(terminalType.c_str(), STDOUT_FILENO, &status) != 0) {  // 0 is OK
    if (status == 0) {
      error = "unknown terminal type \"" + terminalType +
              "\" (TERM); set TERM to a type your terminal supports, such as xterm-256color";
    } else {
      error = "no terminal description for \"" + terminalType +
              "\": the terminfo database was not found";
    }
    return std::nullopt;
  }

  TerminalCaps caps;
  caps.name = terminalType;
  caps.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;

  caps.enterCaMode = Str("smcup");
  caps.exitCaMode = Str("rmcup");
  caps.keypadXmit = Str("smkx");
  caps.keypadLocal = Str("rmkx");
  caps.clearScreen = Str("clear");
  caps.clearToEndOfScreen = Str("ed");
  caps.cursorHome = Str("home");
  caps.carriageReturn = Str("cr");
  caps.cursorUp = Str("cuu1");
  caps.cursorDown = Str("cud1");
  caps.cursorLeft = Str("cub1");
  caps.cursorRight = Str("cuf1");
  caps.cursorInvisible = Str("civis");
  caps.cursorNormal = Str("cnorm");
  caps.cursorVisible = Str("cvvis");
  caps.exitAttributeMode = Str("sgr0");
  caps.enterBold = Str("bold");
  caps.enterBlink = Str("blink");
  caps.enterReverse = Str("rev");
  caps.enterUnderline = Str("smul");
  caps.resetCursorStyle = Str("Se");
  caps.ringBell = Str("bel");

  std::string cup = Str("cup");
  if (!cup.empty()) {
    caps.cursorAddress.reserve(kCapsRows * kCapsColumns);
    for (int row = 0; row < kCapsRows; ++row) {
      for (int column = 0; column < kCapsColumns; ++column) {
        caps.cursorAddress.push_back(Expand(cup, row, column));
      }
    }
  }
  caps.columnAddress = ExpandEach(Str("hpa"), kCapsColumns);
  caps.rowAddress = ExpandEach(Str("vpa"), kCapsRows);
  caps.cursorRightBy = ExpandEach(Str("cuf"), kCapsColumns + 1, 1);
  caps.cursorLeftBy = ExpandEach(Str("cub"), kCapsColumns + 1, 1);
  caps.cursorDownBy = ExpandEach(Str("cud"), kCapsRows + 1, 1);
  caps.cursorUpBy = ExpandEach(Str("cuu"), kCapsRows + 1, 1);
  int colours = caps.colours < 16 ? caps.colours : 16;
  caps.foreground = ExpandEach(Str("setaf"), colours);
  caps.background = ExpandEach(Str("setab"), colours);
  caps.cursorStyle = ExpandEach(Str("Ss"), 7);

  for (const std::string& name : KeyCapabilityNames()) {
    std::string sequence = Str(name.c_str());
    if (!sequence.empty()) caps.keys.emplace_back(name, sequence);
  }

  del_curterm(cur_term);  // also makes no terminal current

  if (caps.cursorAddress.empty() || caps.cursorAddress[0].empty()) {
    error = "the terminal type \"" + terminalType +
            "\" (TERM) cannot position the cursor; a full-screen terminal is needed";
    return std::nullopt;
  }
  return caps;
}

}  // namespace tome
