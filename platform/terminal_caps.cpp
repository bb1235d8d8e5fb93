#include "platform/terminal_caps.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"

// Last: <term.h> defines many short lower-case macros (lines, columns, ...).
#include <term.h>

namespace tome {

namespace {

// Where tputs' output is collected while Padded runs. tputs hands its bytes
// to a plain function, so this is the only way to reach the caller's string.
std::string* gPadded = nullptr;

int CollectPadded(int c) {
  gPadded->push_back(static_cast<char>(c));
  return c;
}

// `text` as tputs sends it to this terminal: delays as pad characters, or
// nothing where the terminal needs no padding. tputs only changes a string
// at a "$<..>" delay (or, in BSD builds, a leading count of milliseconds),
// so a string without '$' that does not start with a digit goes as it is.
std::string Padded(const char* text) {
  if (std::strchr(text, '$') == nullptr && !std::isdigit(static_cast<unsigned char>(text[0]))) {
    return text;
  }
  std::string out;
  gPadded = &out;
  tputs(text, 1, CollectPadded);
  gPadded = nullptr;
  return out;
}

// A string capability of the entry as it stands; null when absent or cancelled.
const char* Valid(const char* value) {
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Whether the entry has the capability, and it is not empty.
bool Has(const char* capability) {
  return Valid(capability) != nullptr && *capability != '\0';
}

// A string capability, raw; empty when absent.
std::string Raw(const char* value) {
  value = Valid(value);
  return value ? value : "";
}

// A string capability as it is sent; empty when absent.
std::string Str(const char* value) {
  value = Valid(value);
  return value ? Padded(value) : "";
}

// Calls `visit(name, value)` for every string capability the current entry
// has, its standard ones and its extended ones (such as Ss and kLFT5), in
// one pass over the entry instead of a search by name for each. Names are
// found as ncurses finds them: an extended string's name comes after those
// of the extended flags and numbers.
template <typename Visit>
void ForEachString(Visit visit) {
  const TERMTYPE& entry = cur_term->type;
  const int firstExtended = entry.num_Strings - entry.ext_Strings;
  for (int i = 0; i < entry.num_Strings; ++i) {
    const char* value = Valid(entry.Strings[i]);
    if (value == nullptr) continue;
    visit(i < STRCOUNT
              ? strnames[i]
              : entry.ext_Names[i - firstExtended + entry.ext_Booleans + entry.ext_Numbers],
          value);
  }
}

// `capability` expanded with two parameters and padded; empty when absent.
std::string Expand(const char* capability, long p1, long p2 = 0) {
  if (!Has(capability)) return "";
  const char* out = tparm(capability, p1, p2, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out ? Padded(out) : "";
}

// `capability` expanded for 0 .. count - 1; no table when it is absent.
std::vector<std::string> ExpandEach(const char* capability, int count) {
  std::vector<std::string> table;
  if (!Has(capability)) return table;
  table.reserve(count);
  for (int i = 0; i < count; ++i) table.push_back(Expand(capability, i));
  return table;
}

// A parameterised capability, prepared for the given value ranges.
ParamString Param(const char* capability, int limit1, int limit2 = 0) {
  if (!Has(capability)) return ParamString();
  return ParamString::Prepare(limit1, limit2,
                              [&](int p1, int p2) { return Expand(capability, p1, p2); });
}

// rep (c, n) where it sends c and then what repeats it: that second part.
// Each count is expanded once, for the check and for preparing alike.
ParamString RepeatLast(const char* capability, int limit) {
  if (!Has(capability)) return ParamString();
  auto tail = [&](char probe, int n) {
    std::string out = Expand(capability, probe, n);
    return out.empty() || out[0] != probe ? std::string("\x01") : out.substr(1);
  };
  std::vector<std::optional<std::string>> tails(limit);
  auto tailOfX = [&](int n, int) -> std::string {
    if (n < 0 || n >= limit) return tail('x', n);
    if (!tails[n]) tails[n] = tail('x', n);
    return *tails[n];
  };
  for (int n : {1, 2, 9, 10, limit - 1}) {
    const std::string x = tailOfX(n, 0);
    if (x == "\x01" || x != tail('y', n)) return ParamString();
  }
  // The counts just expanded check the decimal form too, at no cost.
  return ParamString::Prepare(limit, 0, tailOfX, {1, 2, 9, 10});
}

// The characters of n written in decimal (a minus sign included).
int Digits(int n) {
  if (n < 0) return 1 + Digits(-n);
  return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
}

// Appends n in decimal, as %d writes it.
void AppendNumber(std::string& out, int n) {
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

}  // namespace

ParamString ParamString::Prepare(int limit1, int limit2, const Expander& expand,
                                 std::initializer_list<int> alsoCheck) {
  ParamString p;
  p.present_ = true;
  p.limit1_ = limit1;
  p.limit2_ = limit2;
  const int last2 = limit2 > 0 ? limit2 - 1 : 0;
  // The values a decimal form is checked at: zero, one digit, the step to
  // two digits (and to three), the largest, and any the caller adds for one
  // parameter. Each probe is expanded once, however many offsets it checks.
  struct Probe {
    int p1, p2;
    std::optional<std::string> text;  // its expansion, once asked for
  };
  std::vector<Probe> probes;
  probes.reserve(6 + alsoCheck.size());
  const int pairs[][2] = {{0, 0}, {1, 9}, {9, 10}, {10, 1}, {limit1 - 1, last2}, {99, 99}};
  for (const auto& pair : pairs) probes.push_back({pair[0], pair[1], {}});
  if (limit2 == 0) {
    for (int p1 : alsoCheck) probes.push_back({p1, 0, {}});
  }
  // Look for the decimal form, trying the offsets terminfo entries use
  // (%i adds one; rep's count is one less).
  const std::string sample = expand(41, limit2 > 0 ? 62 : 0);
  for (int o1 : {0, 1, -1}) {
    for (int o2 : {0, 1, -1}) {
      if (limit2 == 0 && o2 != 0) continue;
      const std::string n1 = std::to_string(41 + o1), n2 = std::to_string(62 + o2);
      size_t at1 = sample.find(n1);
      if (at1 == std::string::npos) continue;
      p.pieces_[0] = sample.substr(0, at1);
      size_t rest = at1 + n1.size();
      if (limit2 > 0) {
        size_t at2 = sample.find(n2, rest);
        if (at2 == std::string::npos) continue;
        p.pieces_[1] = sample.substr(rest, at2 - rest);
        p.pieces_[2] = sample.substr(at2 + n2.size());
      } else {
        p.pieces_[1] = sample.substr(rest);
        p.pieces_[2].clear();
      }
      p.offsets_[0] = o1;
      p.offsets_[1] = o2;
      p.decimal_ = true;
      bool same = true;
      for (Probe& probe : probes) {
        if (!same || probe.p1 >= limit1 || probe.p2 > last2) continue;
        if (!probe.text) probe.text = expand(probe.p1, probe.p2);
        same = *probe.text == p.Expanded(probe.p1, probe.p2);
      }
      if (same) return p;
      p.decimal_ = false;
    }
  }
  // Any other form: every expansion, once.
  p.table_.reserve(static_cast<size_t>(limit1) * (last2 + 1));
  for (int p1 = 0; p1 < limit1; ++p1) {
    for (int p2 = 0; p2 <= last2; ++p2) p.table_.push_back(expand(p1, p2));
  }
  return p;
}

int ParamString::Cost(int p1, int p2) const {
  if (!InRange(p1, p2)) return kNoCapability;
  if (!decimal_) {
    const std::string& s = table_[static_cast<size_t>(p1) * (limit2_ > 0 ? limit2_ : 1) + p2];
    return s.empty() ? kNoCapability : static_cast<int>(s.size());
  }
  int cost = static_cast<int>(pieces_[0].size() + pieces_[1].size()) + Digits(p1 + offsets_[0]);
  if (limit2_ > 0) cost += static_cast<int>(pieces_[2].size()) + Digits(p2 + offsets_[1]);
  return cost;
}

void ParamString::Append(std::string& out, int p1, int p2) const {
  if (!InRange(p1, p2)) return;
  if (!decimal_) {
    out += table_[static_cast<size_t>(p1) * (limit2_ > 0 ? limit2_ : 1) + p2];
    return;
  }
  out += pieces_[0];
  AppendNumber(out, p1 + offsets_[0]);
  out += pieces_[1];
  if (limit2_ > 0) {
    AppendNumber(out, p2 + offsets_[1]);
    out += pieces_[2];
  }
}

std::string ParamString::Expanded(int p1, int p2) const {
  std::string out;
  Append(out, p1, p2);
  return out;
}

const std::string& TerminalCaps::At(const std::vector<std::string>& table, int index) {
  static const std::string kNone;
  if (index < 0 || index >= static_cast<int>(table.size())) return kNone;
  return table[index];
}

bool LocaleIsUtf8() {
  // The locale the environment names for characters, as the C library picks it.
  const char* name = "";
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  std::string lower;
  for (const char* c = name; *c; ++c) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  // A name that says UTF-8 is taken at its word: loading the locale only to
  // ask would bring the C library's conversion tables into memory.
  if (lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos) {
    return true;
  }
  // Otherwise the codeset of that locale as the C library knows it, from a
  // locale object of its own: the process's locale is not changed, and the
  // locale's data is let go again. A locale that is not installed is not UTF-8.
  bool utf8 = false;
  if (locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
    utf8 = std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
    freelocale(named);
  }
  return utf8;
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
  // term.h's max_colors is a short, held at its largest value for direct
  // colour: then the count is asked for by name (a slower lookup).
  caps.colours = max_colors < SHRT_MAX ? std::max<int>(max_colors, 0) : tigetnum("colors");
  caps.backColourErase = back_color_erase > 0;
  caps.wrapsAtLastColumn = auto_right_margin > 0 && eat_newline_glitch <= 0;
  caps.utf8 = LocaleIsUtf8();

  caps.enterCaMode = Str(enter_ca_mode);
  caps.exitCaMode = Str(exit_ca_mode);
  caps.keypadXmit = Str(keypad_xmit);
  caps.keypadLocal = Str(keypad_local);
  caps.clearScreen = Str(clear_screen);
  caps.clearToEndOfScreen = Str(clr_eos);
  caps.clearToEndOfLine = Str(clr_eol);
  caps.cursorHome = Str(cursor_home);
  caps.carriageReturn = Str(carriage_return);
  caps.cursorUp = Str(cursor_up);
  caps.cursorDown = Str(cursor_down);
  caps.cursorLeft = Str(cursor_left);
  caps.cursorRight = Str(cursor_right);
  caps.cursorInvisible = Str(cursor_invisible);
  caps.cursorNormal = Str(cursor_normal);
  caps.cursorVisible = Str(cursor_visible);
  caps.exitAttributeMode = Str(exit_attribute_mode);
  caps.enterBold = Str(enter_bold_mode);
  caps.enterBlink = Str(enter_blink_mode);
  caps.enterReverse = Str(enter_reverse_mode);
  caps.enterUnderline = Str(enter_underline_mode);
  caps.enterAltCharset = Str(enter_alt_charset_mode);
  caps.exitAltCharset = Str(exit_alt_charset_mode);
  caps.enableAltCharset = Str(ena_acs);
  caps.altCharsetPairs = Raw(acs_chars);
  caps.enterInsertMode = Str(enter_insert_mode);
  caps.exitInsertMode = Str(exit_insert_mode);
  caps.insertCharacter = Str(insert_character);
  if (caps.insertCharacter.empty()) caps.insertCharacter = Expand(parm_ich, 1);
  caps.insertPadding = Str(insert_padding);
  caps.ringBell = Str(bell);

  caps.cursorAddress = Param(cursor_address, kCapsRows, kCapsColumns);
  caps.columnAddress = Param(column_address, kCapsColumns);
  caps.rowAddress = Param(row_address, kCapsRows);
  caps.cursorRightBy = Param(parm_right_cursor, kCapsColumns + 1);
  caps.cursorLeftBy = Param(parm_left_cursor, kCapsColumns + 1);
  caps.cursorDownBy = Param(parm_down_cursor, kCapsRows + 1);
  caps.cursorUpBy = Param(parm_up_cursor, kCapsRows + 1);
  caps.eraseChars = Param(erase_chars, kCapsColumns + 1);
  if (memory_above <= 0 && memory_below <= 0) {
    caps.insertLines = Param(parm_insert_line, kCapsRows + 1);
    caps.deleteLines = Param(parm_delete_line, kCapsRows + 1);
    caps.scrollRegion = Param(change_scroll_region, kCapsRows, kCapsRows);
    caps.scrollForward = Str(scroll_forward);
    caps.scrollReverse = Str(scroll_reverse);
  }
  caps.insertChars = Param(parm_ich, kCapsColumns + 1);
  caps.deleteChars = Param(parm_dch, kCapsColumns + 1);
  caps.repeatLast = RepeatLast(repeat_char, kCapsColumns + 1);
  int colours = caps.colours < 16 ? caps.colours : 16;
  caps.foreground = ExpandEach(set_a_foreground, colours);
  caps.background = ExpandEach(set_a_background, colours);

  // The extended strings (cursor styles) and the keys, from one pass over
  // the entry; the keys are kept in the order the key decoder names them.
  const char* setCursorStyle = nullptr;
  const char* resetCursorStyle = nullptr;
  const std::span<const std::string_view> keyNames = KeyCapabilityNames();
  std::vector<const char*> keySequences(keyNames.size(), nullptr);
  ForEachString([&](const char* name, const char* value) {
    if (name[0] == 'k') {
      const int key = KeyCapabilityIndex(name);
      if (key >= 0) keySequences[key] = value;
    } else if (std::strcmp(name, "Ss") == 0) {
      setCursorStyle = value;
    } else if (std::strcmp(name, "Se") == 0) {
      resetCursorStyle = value;
    }
  });
  caps.resetCursorStyle = Str(resetCursorStyle);
  caps.cursorStyle = ExpandEach(setCursorStyle, 7);
  caps.keys.reserve(keyNames.size());
  for (size_t i = 0; i < keyNames.size(); ++i) {
    if (Has(keySequences[i])) {
      caps.keys.emplace_back(std::string(keyNames[i]), keySequences[i]);
    }
  }

  if (Has(key_mouse)) {
    caps.wheelAsArrowsOn = "\x1b[?1007h";
    caps.wheelAsArrowsOff = "\x1b[?1007l";
    // X10, normal, button-event and any-event tracking, and the UTF-8, SGR
    // and urxvt report forms a program may have switched on with them.
    caps.mouseTrackingOff = "\x1b[?9l\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
  }

  del_curterm(cur_term);  // also makes no terminal current

  const bool ansi = caps.cursorAddress.Present() && caps.cursorAddress.Expanded(0, 0).starts_with("\x1b[");
  if (ansi && caps.cursorInvisible.empty()) {
    caps.cursorInvisible = "\x1b[?25l";
    if (caps.cursorNormal.empty() && caps.cursorVisible.empty()) caps.cursorNormal = "\x1b[?25h";
  }

  if (!caps.cursorAddress.Present() || caps.cursorAddress.Cost(0, 0) == kNoCapability) {
    error = "the terminal type \"" + terminalType +
            "\" (TERM) cannot position the cursor; a full-screen terminal is needed";
    return std::nullopt;
  }
  return caps;
}

}  // namespace tome
