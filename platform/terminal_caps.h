// What a terminal can do and what its keys send, read once from terminfo.
//
// Everything is copied out of the terminfo entry when it is loaded, with the
// parameterised capabilities expanded for every value the flush can need, so
// a `TerminalCaps` is plain data: the flush and the key decoder use it
// without touching ncurses, and tests can load any installed entry.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tome {

// Rows and columns the expanded cursor tables cover: the largest PC text
// screen, which is also where the size notice is written.
constexpr int kCapsRows = 50;
constexpr int kCapsColumns = 80;

struct TerminalCaps {
  std::string name;  // the terminal type it was loaded for
  int colours = 0;   // colors#, 0 when the entry has none

  // Plain strings; empty where the entry lacks the capability.
  std::string enterCaMode, exitCaMode;                       // smcup, rmcup (alternate screen)
  std::string keypadXmit, keypadLocal;                       // smkx, rmkx
  std::string clearScreen;                                   // clear (also homes the cursor)
  std::string clearToEndOfScreen;                            // ed
  std::string cursorHome, carriageReturn;                    // home, cr
  std::string cursorUp, cursorDown;                          // cuu1, cud1
  std::string cursorLeft, cursorRight;                       // cub1, cuf1
  std::string cursorInvisible, cursorNormal, cursorVisible;  // civis, cnorm, cvvis
  std::string exitAttributeMode;                             // sgr0
  std::string enterBold, enterBlink, enterReverse, enterUnderline;  // bold, blink, rev, smul
  std::string resetCursorStyle;                                     // Se (extended)
  std::string ringBell;                                             // bel

  // Parameterised strings, expanded.
  std::vector<std::string> cursorAddress;  // cup: [row * kCapsColumns + column], from 0
  std::vector<std::string> columnAddress;  // hpa: [column]
  std::vector<std::string> rowAddress;     // vpa: [row]
  std::vector<std::string> cursorRightBy;  // cuf: [n], n from 0 (index 0 unused)
  std::vector<std::string> cursorLeftBy;   // cub
  std::vector<std::string> cursorDownBy;   // cud
  std::vector<std::string> cursorUpBy;     // cuu
  std::vector<std::string> foreground;     // setaf: [0..15], only colours the terminal has
  std::vector<std::string> background;     // setab
  std::vector<std::string> cursorStyle;    // Ss (extended): [0..6]; empty if absent

  // Key capabilities the entry has (name, sequence), for the key decoder.
  std::vector<std::pair<std::string, std::string>> keys;

  // A string from one of the expanded tables; empty when out of range.
  static const std::string& At(const std::vector<std::string>& table, int index);
};

// Loads the terminfo entry of `terminalType`. On failure returns nothing and
// sets `error` to a message for the user, without the program's name
// (unknown type, no database, or a terminal that cannot position its cursor).
std::optional<TerminalCaps> LoadTerminalCaps(const std::string& terminalType, std::string& error);

}  // namespace tome
