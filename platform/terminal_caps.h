// What a terminal can do and what its keys send, read once from terminfo.
//
// Everything is copied out of the terminfo entry when it is loaded, each
// string passed through ncurses' tputs, so its padding is already applied
// (as pad characters, or nothing where the terminal needs none) and no
// "$<..>" delay is left in it. A `TerminalCaps` is then plain data: the
// flush and the key decoder use it without touching ncurses, and tests can
// load any installed entry.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tome {

// Rows and columns the cursor capabilities are prepared for: the largest PC
// text screen, which is also where the size notice is written.
constexpr int kCapsRows = 50;
constexpr int kCapsColumns = 80;

// The cost of a capability the terminal does not have: more than any move.
constexpr int kNoCapability = 1 << 20;

// A capability with one or two number parameters, ready to write for any
// value the flush uses, and to tell what writing it costs without building
// it. Most entries have the form "text, a decimal number, text, a decimal
// number, text"; that form is kept as its pieces. Any other form is kept
// as a table of its expansions.
class ParamString {
 public:
  ParamString() = default;
  // The padded expansion of a capability for two values.
  using Expander = std::function<std::string(int, int)>;
  // Prepares a capability for the values 0 .. limit1 - 1 (and 0 .. limit2 - 1
  // for a second parameter; limit2 0: one parameter), from the expansions
  // `expand` gives; only for a capability the terminal has. `alsoCheck`:
  // more values a one-parameter decimal form must match `expand` at.
  static ParamString Prepare(int limit1, int limit2, const Expander& expand,
                             std::initializer_list<int> alsoCheck = {});

  bool Present() const { return present_; }
  // Bytes of the expansion for (p1, p2); kNoCapability when absent or out of range.
  int Cost(int p1, int p2 = 0) const;
  // Appends the expansion for (p1, p2); nothing when absent or out of range.
  void Append(std::string& out, int p1, int p2 = 0) const;
  // The expansion as a string (for tests and one-off use).
  std::string Expanded(int p1, int p2 = 0) const;

 private:
  bool InRange(int p1, int p2) const {
    return present_ && p1 >= 0 && p1 < limit1_ && p2 >= 0 && p2 < (limit2_ > 0 ? limit2_ : 1);
  }

  bool present_ = false;
  bool decimal_ = false;
  int limit1_ = 0, limit2_ = 0;
  // Decimal form: pieces[0] p1+offset[0] pieces[1] (p2+offset[1] pieces[2]).
  std::string pieces_[3];
  int offsets_[2] = {0, 0};
  // Table form: [p1 * limit2 + p2] (or [p1]).
  std::vector<std::string> table_;
};

struct TerminalCaps {
  std::string name;              // the terminal type it was loaded for
  int colours = 0;               // colors#, 0 when the entry has none
  bool backColourErase = false;  // bce: erasing fills with the current background
  // am without xenl: writing the last column moves the cursor to the next
  // line at once, so writing the bottom-right cell scrolls the screen.
  bool wrapsAtLastColumn = false;
  // The locale's character set is UTF-8, so glyphs go out as UTF-8; else
  // line and block graphics use the alternate character set (acsc) and
  // everything else its nearest ASCII character.
  bool utf8 = true;

  // Plain strings; empty where the entry lacks the capability.
  std::string enterCaMode, exitCaMode;                       // smcup, rmcup (alternate screen)
  std::string keypadXmit, keypadLocal;                       // smkx, rmkx
  std::string clearScreen;                                   // clear (also homes the cursor)
  std::string clearToEndOfScreen;                            // ed
  std::string clearToEndOfLine;                              // el
  std::string cursorHome, carriageReturn;                    // home, cr
  std::string cursorUp, cursorDown;                          // cuu1, cud1
  std::string cursorLeft, cursorRight;                       // cub1, cuf1
  // civis, cnorm, cvvis; an ANSI terminal without civis (vt100) gets
  // DECTCEM, which the terminals that answer to such a type understand and
  // a real VT100 ignores.
  std::string cursorInvisible, cursorNormal, cursorVisible;
  std::string exitAttributeMode;                             // sgr0
  std::string enterBold, enterBlink, enterReverse, enterUnderline;  // bold, blink, rev, smul
  std::string enterAltCharset, exitAltCharset, enableAltCharset;    // smacs, rmacs, enacs
  std::string altCharsetPairs;  // acsc, as it stands: pairs of (VT100 graphic, what to send)
  std::string enterInsertMode, exitInsertMode;  // smir, rmir
  std::string insertCharacter;                  // ich1, or ich for one
  std::string insertPadding;                    // ip, after a character inserted
  std::string resetCursorStyle;                 // Se (extended)
  std::string ringBell;                         // bel
  // The mouse wheel as Up and Down without taking text selection (xterm's
  // alternate-scroll mode), and every mouse tracking mode off; empty unless
  // the terminal reports the mouse as xterm does (kmous). terminfo has no
  // capability for these modes, so they are xterm's own private modes.
  std::string wheelAsArrowsOn, wheelAsArrowsOff, mouseTrackingOff;

  // Parameterised strings.
  ParamString cursorAddress;  // cup (row, column), from 0
  ParamString columnAddress;  // hpa (column)
  ParamString rowAddress;     // vpa (row)
  ParamString cursorRightBy;  // cuf (n)
  ParamString cursorLeftBy;   // cub
  ParamString cursorDownBy;   // cud
  ParamString cursorUpBy;     // cuu
  ParamString eraseChars;     // ech (n)
  // il, dl (n): insert and delete lines at the cursor's row, the rows below
  // moving down or up; absent where the terminal keeps lines it moved off
  // the screen and may bring them back (da, db).
  ParamString insertLines, deleteLines;
  // csr (top, bottom), from 0: the rows that ind (at the bottom one) and ri
  // (at the top one) scroll, and that il and dl reach; absent where the
  // terminal keeps lines it moved off the screen (da, db).
  ParamString scrollRegion;
  std::string scrollForward, scrollReverse;  // ind, ri
  // ich, dch (n): blanks inserted at the cursor, the rest of the row pushed
  // right (and off its end); characters deleted there, the rest pulled left
  // and blanks coming in at the row's end.
  ParamString insertChars, deleteChars;
  // rep (c, n) where it is "c, then what repeats it": that second part, for n.
  ParamString repeatLast;
  std::vector<std::string> foreground;   // setaf: [0..15], only colours the terminal has
  std::vector<std::string> background;   // setab
  std::vector<std::string> cursorStyle;  // Ss (extended): [0..6]; empty if absent

  // Key capabilities the entry has (name, sequence), for the key decoder.
  std::vector<std::pair<std::string, std::string>> keys;

  // A string from one of the expanded tables; empty when out of range.
  static const std::string& At(const std::vector<std::string>& table, int index);
};

// Loads the terminfo entry of `terminalType`. On failure returns nothing and
// sets `error` to a message for the user, without the program's name
// (unknown type, no database, or a terminal that cannot position its cursor).
// `utf8` is taken from the locale (LocaleIsUtf8).
std::optional<TerminalCaps> LoadTerminalCaps(const std::string& terminalType, std::string& error);

// Whether the character set of the environment's locale (LC_ALL, LC_CTYPE,
// LANG) is UTF-8.
bool LocaleIsUtf8();

}  // namespace tome
