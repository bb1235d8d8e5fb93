#include "platform/terminal_caps.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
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
// nothing where the terminal needs no padding.
std::string Padded(const char* text) {
  std::string out;
  gPadded = &out;
  tputs(text, 1, CollectPadded);
  gPadded = nullptr;
  return out;
}

// A string capability by its terminfo name, raw; empty when absent.
std::string Raw(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

// A string capability as it is sent; empty when absent.
std::string Str(const char* name) {
  std::string raw = Raw(name);
  return raw.empty() ? raw : Padded(raw.c_str());
}

// `capability` expanded with two parameters and padded; empty when absent.
std::string Expand(const std::string& capability, long p1, long p2 = 0) {
  if (capability.empty()) return "";
  const char* out = tparm(capability.c_str(), p1, p2, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return out ? Padded(out) : "";
}

// `capability` expanded for 0 .. count - 1; no table when it is absent.
std::vector<std::string> ExpandEach(const std::string& capability, int count) {
  std::vector<std::string> table;
  if (capability.empty()) return table;
  table.reserve(count);
  for (int i = 0; i < count; ++i) table.push_back(Expand(capability, i));
  return table;
}

// A parameterised capability by name, prepared for the given value ranges.
ParamString Param(const char* name, int limit1, int limit2 = 0) {
  std::string raw = Raw(name);
  if (raw.empty()) return ParamString();
  return ParamString::Prepare(limit1, limit2, [&](int p1, int p2) { return Expand(raw, p1, p2); });
}

// rep (c, n) where it sends c and then what repeats it: that second part.
ParamString RepeatLast(int limit) {
  std::string raw = Raw("rep");
  if (raw.empty()) return ParamString();
  auto tail = [&](char probe, int n) {
    std::string out = Expand(raw, probe, n);
    return out.empty() || out[0] != probe ? std::string("\x01") : out.substr(1);
  };
  for (int n : {1, 2, 9, 10, limit - 1}) {
    if (tail('x', n) != tail('y', n) || tail('x', n) == "\x01") return ParamString();
  }
  return ParamString::Prepare(limit, 0, [&](int n, int) { return tail('x', n); });
}

int Digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

}  // namespace

ParamString ParamString::Prepare(int limit1, int limit2, const Expander& expand) {
  ParamString p;
  p.present_ = true;
  p.limit1_ = limit1;
  p.limit2_ = limit2;
  const int last2 = limit2 > 0 ? limit2 - 1 : 0;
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
      const int probes[][2] = {{0, 0}, {1, 9}, {9, 10}, {10, 1}, {limit1 - 1, last2}, {99, 99}};
      for (const auto& probe : probes) {
        if (probe[0] >= limit1 || probe[1] > last2) continue;
        same = same && expand(probe[0], probe[1]) == p.Expanded(probe[0], probe[1]);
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
  caps.colours = tigetnum("colors") > 0 ? tigetnum("colors") : 0;
  caps.backColourErase = tigetflag("bce") > 0;
  caps.wrapsAtLastColumn = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  caps.utf8 = LocaleIsUtf8();

  caps.enterCaMode = Str("smcup");
  caps.exitCaMode = Str("rmcup");
  caps.keypadXmit = Str("smkx");
  caps.keypadLocal = Str("rmkx");
  caps.clearScreen = Str("clear");
  caps.clearToEndOfScreen = Str("ed");
  caps.clearToEndOfLine = Str("el");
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
  caps.enterAltCharset = Str("smacs");
  caps.exitAltCharset = Str("rmacs");
  caps.enableAltCharset = Str("enacs");
  caps.altCharsetPairs = Raw("acsc");
  caps.enterInsertMode = Str("smir");
  caps.exitInsertMode = Str("rmir");
  caps.insertCharacter = Str("ich1");
  if (caps.insertCharacter.empty()) caps.insertCharacter = Expand(Raw("ich"), 1);
  caps.insertPadding = Str("ip");
  caps.resetCursorStyle = Str("Se");
  caps.ringBell = Str("bel");

  caps.cursorAddress = Param("cup", kCapsRows, kCapsColumns);
  caps.columnAddress = Param("hpa", kCapsColumns);
  caps.rowAddress = Param("vpa", kCapsRows);
  caps.cursorRightBy = Param("cuf", kCapsColumns + 1);
  caps.cursorLeftBy = Param("cub", kCapsColumns + 1);
  caps.cursorDownBy = Param("cud", kCapsRows + 1);
  caps.cursorUpBy = Param("cuu", kCapsRows + 1);
  caps.eraseChars = Param("ech", kCapsColumns + 1);
  if (tigetflag("da") <= 0 && tigetflag("db") <= 0) {
    caps.insertLines = Param("il", kCapsRows + 1);
    caps.deleteLines = Param("dl", kCapsRows + 1);
  }
  caps.repeatLast = RepeatLast(kCapsColumns + 1);
  int colours = caps.colours < 16 ? caps.colours : 16;
  caps.foreground = ExpandEach(Raw("setaf"), colours);
  caps.background = ExpandEach(Raw("setab"), colours);
  caps.cursorStyle = ExpandEach(Raw("Ss"), 7);

  const std::vector<std::string> keyNames = KeyCapabilityNames();
  caps.keys.reserve(keyNames.size());
  for (const std::string& name : keyNames) {
    std::string sequence = Raw(name.c_str());
    if (!sequence.empty()) caps.keys.emplace_back(name, sequence);
  }

  del_curterm(cur_term);  // also makes no terminal current

  if (!caps.cursorAddress.Present() || caps.cursorAddress.Cost(0, 0) == kNoCapability) {
    error = "the terminal type \"" + terminalType +
            "\" (TERM) cannot position the cursor; a full-screen terminal is needed";
    return std::nullopt;
  }
  return caps;
}

}  // namespace tome
