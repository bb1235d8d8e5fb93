#include "tools/text_line.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "book/line_reader.h"
#include "platform/cp437.h"
#include "tools/colour_names.h"
#include "tools/translit.h"
#include "platform/utf8.h"

namespace tome {

namespace {

constexpr int kLinkParamsMax = 80;

// Why a CP437 code cannot stand as a character of a text line, or null.
const char* ReservedInText(int code) {
  if (IsStyleCode(static_cast<uint8_t>(code))) return "an emphasis code";
  switch (code) {
    case 9:
      return "the tab";
    case 12:
      return "the form feed";
    case 13:
      return "the line end";
    default:
      return nullptr;
  }
}

// The code of a character that stands for itself in a text line: one with
// a CP437 form that is no control code, no code reserved in text lines and
// not the book's hidden character; -1 for any other.
int OwnCode(char32_t c, uint8_t hiddenChar) {
  if (c >= 0x20 && c < 0x7F) return c != hiddenChar ? static_cast<int>(c) : -1;
  if (c < 0x20 || c == 0x7F) return -1;
  const int code = UnicodeToCp437(c);
  return code >= 0 && !ReservedInText(code) && code != hiddenChar ? code : -1;
}

// Whether every character of `text` is printable ASCII other than the
// hidden character, the common case; then their codes, which are
// themselves, are in `out` (a byte each). Neither loop tests between the
// characters, so that the optimiser vectorises both.
bool NarrowPrintableAscii(std::u32string_view text, uint8_t hiddenChar, char* out) {
  char32_t other = 0;
  for (const char32_t c : text) other |= (c - 0x20 >= 0x7F - 0x20) | (c == hiddenChar);
  if (other != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(text[i]);
  return true;
}

// What the author wrote for one character: the character and its code point.
std::string Written(char32_t c) {
  return EncodeUtf8(std::u32string(1, c)) + " (" + CodePointName(c) + ")";
}

// Whether a line's first bytes would read as a link, a screen-only line or
// a picture line.
bool ReadsAsAnotherKind(std::string_view b) {
  return b.starts_with("[X") || b.starts_with("-C-") ||
         (!b.empty() && (b[0] == kPlainPicture || b[0] == kColouredPicture));
}

// A piece of a text line's markup: one character or a whole escape.
struct Token {
  enum Kind { Blank, Word, Punct, Mark } kind;
  size_t start = 0, length = 1;
  char32_t mark = 0;  // the mark of a Mark token
};

bool IsWordCharacter(char32_t c) {
  if (c < 128) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  static constexpr std::u32string_view kPunctuation = U"«»¡¿“”‘’–—…·∙°";
  return kPunctuation.find(c) == std::u32string_view::npos;
}

// Splits markup text from `at` into tokens; an escape is one token.
std::vector<Token> Tokenise(const std::u32string& text, size_t at) {
  std::vector<Token> tokens;
  for (size_t i = at; i < text.size();) {
    const char32_t c = text[i];
    Token t{Token::Punct, i, 1, 0};
    if (c == U'\\') {
      t.length = i + 1 < text.size() && text[i + 1] == U'x' ? 4 : 2;
      t.length = std::min(t.length, text.size() - i);
    } else if (c == U' ' || c == U'\t') {
      t.kind = Token::Blank;
    } else if (c == U'*' || c == U'_' || c == U'~') {
      t.kind = Token::Mark, t.mark = c;
    } else if (IsWordCharacter(c)) {
      t.kind = Token::Word;
    }
    tokens.push_back(t);
    i += t.length;
  }
  return tokens;
}

// Where emphasis marks act: an opening mark stands at the start of a word
// (after a blank, the line's start or punctuation that follows one) with
// the word right after it; a closing mark stands at the end of a word (with
// a blank, the line's end or punctuation before one after it). A mark next
// to another mark, inside a word or between blanks is a character.
class MarkRule {
 public:
  explicit MarkRule(const std::vector<Token>& tokens) : t_(tokens) {
    const size_t n = tokens.size();
    for (int m = 0; m < 3; ++m) next_[m].assign(n + 1, n);
    for (size_t k = n; k-- > 0;)
      for (int m = 0; m < 3; ++m)
        next_[m][k] = t_[k].kind == Token::Mark && Index(t_[k].mark) == m && Closes(k)
                          ? k
                          : next_[m][k + 1];
  }

  bool Opens(size_t k) const {
    if (k + 1 >= t_.size() || t_[k + 1].kind == Token::Blank || t_[k + 1].kind == Token::Mark)
      return false;
    if (k > 0 && t_[k - 1].kind == Token::Mark) return false;
    size_t i = k;
    while (i > 0 && t_[i - 1].kind == Token::Punct) --i;
    return i == 0 || t_[i - 1].kind == Token::Blank;
  }

  // The first closing mark like the one at `k` after `k`; the token count
  // when there is none.
  size_t CloserAfter(size_t k) const { return next_[Index(t_[k].mark)][k + 1]; }

 private:
  static int Index(char32_t mark) { return mark == U'*' ? 0 : mark == U'_' ? 1 : 2; }

  bool Closes(size_t k) const {
    if (k == 0 || t_[k - 1].kind == Token::Blank || t_[k - 1].kind == Token::Mark) return false;
    if (k + 1 < t_.size() && t_[k + 1].kind == Token::Mark) return false;
    size_t i = k + 1;
    while (i < t_.size() && t_[i].kind == Token::Punct) ++i;
    return i == t_.size() || t_[i].kind == Token::Blank;
  }

  const std::vector<Token>& t_;
  std::vector<size_t> next_[3];
};

// Builds the bytes of one text line, one source character at a time.
// Characters that cannot be stored are all reported before it gives up.
class TextLineBuilder {
 public:
  TextLineBuilder(const BookLine& line, const BookSettings& settings, Diagnostics& diag)
      : line_(line), text_(line.source), settings_(settings), diag_(diag) {}

  bool Build(TextLineBytes& out) {
    bool failed = false;
    // A stored line has about as many bytes as its source has characters,
    // and one more in front when GuardLineStart puts one there.
    out_.bytes.reserve(text_.size() + 1);
    if (line_.form == LineForm::Encoded) {
      out_.bytes = line_.bytes;
      origins_ = Origins::LineStart;
    } else if (line_.form == LineForm::Plain) {
      AddCharactersFrom(0);
    } else if (!BuildSource()) {
      failed = true;
    }
    if (line_.form == LineForm::Encoded || line_.form == LineForm::Plain) GuardLineStart();
    if (!missing_.empty()) diag_.Fail(At(missingAt_), NoFormMessage(missing_));
    if (failed || badCharacters_ || !CheckWhole()) return false;
    out = std::move(out_);
    return true;
  }

 private:
  // A line written with markup: the screen-only marker or link prefix, then
  // the text.
  bool BuildSource() {
    size_t at = 0;
    if (text_.starts_with(U"-C-")) {
      if (!AddPrefix(3)) return false;
      at = 3;
    } else if (text_.starts_with(U"[X")) {
      size_t length = 0;
      if (!CheckLink(length) || !AddPrefix(length)) return false;
      at = length;
    }
    out_.rawPrefix = out_.bytes.size();
    // Most lines of prose hold no escape or emphasis mark: their characters
    // stand for themselves, one byte each, as in a verbatim line.
    if (line_.form == LineForm::Verbatim || !HasMarkup(at)) {
      AddCharactersFrom(at);
      return true;
    }
    origins_ = Origins::Listed;
    origin_.reserve(text_.size() + 1);
    for (size_t i = 0; i < out_.bytes.size(); ++i) origin_.push_back(i);
    if (!AddMarkup(at)) return false;
    // "\[X" and "\-C-" begin a line of text with those characters.
    if (out_.rawPrefix == 0 && text_.size() > 1 && text_[0] == U'\\' &&
        (text_[1] == U'[' || text_[1] == U'-') && ReadsAsAnotherKind(out_.bytes))
      GuardLineStart();
    return true;
  }

  bool HasMarkup(size_t at) const {
    return std::u32string_view(text_).find_first_of(U"\\*_~", at) != std::u32string_view::npos;
  }

  // A line of text whose first bytes would read as another kind of line
  // gets a first-emphasis "off" code in front: it takes no column and
  // changes no colour, so the line shows as the text it is.
  void GuardLineStart() {
    if (!ReadsAsAnotherKind(out_.bytes)) return;
    out_.bytes.insert(out_.bytes.begin(), static_cast<char>(kEmph1Off));
    if (origins_ == Origins::Listed)
      origin_.insert(origin_.begin(), origin_.empty() ? 0 : origin_[0]);
    else
      guarded_ = true;
  }

  // The source index the byte at `at` of out_ comes from.
  size_t Origin(size_t at) const {
    switch (origins_) {
      case Origins::Listed:
        return origin_[at];
      case Origins::OneToOne:
        return at > 0 && guarded_ ? at - 1 : at;
      case Origins::LineStart:
        break;
    }
    return 0;
  }

  SourcePlace At(size_t index) const {
    // In a paragraph of joined lines, the place in the line it came from.
    for (auto piece = line_.pieces.rbegin(); piece != line_.pieces.rend(); ++piece)
      if (piece->first <= index) return piece->second.AtColumn(static_cast<int>(index - piece->first) + 1);
    return line_.place.AtColumn(static_cast<int>(index) + 1);
  }

  void Put(uint8_t byte, size_t from) {
    out_.bytes += static_cast<char>(byte);
    if (origins_ == Origins::Listed) origin_.push_back(from);
  }

  // The characters from `at` to the line's end, each as itself.
  void AddCharactersFrom(size_t at) {
    // Most lines are nothing but characters that stand for themselves.
    const std::u32string_view rest = std::u32string_view(text_).substr(at);
    if (EncodeOwnCharacters(rest, settings_.hiddenChar, out_.bytes)) return;
    for (; at < text_.size(); ++at) AddCharacter(at);
  }

  bool AddPrefix(size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const int code = MapCharacter(text_[i], At(i), diag_);
      if (code < 0) return false;
      if (code < 32) return diag_.Fail(At(i), "a control character can't stand in a link");
      Put(static_cast<uint8_t>(code), i);
    }
    return true;
  }

  // A link prefix: "[X", up to two options "-P" / "-S", ":", the program
  // name right after it, optional parameters, "]".
  bool CheckLink(size_t& length) {
    size_t i = 2;
    int options = 0;
    while (true) {
      while (i < text_.size() && text_[i] == U' ') ++i;
      if (i >= text_.size() || text_[i] != U'-') break;
      const char32_t letter = i + 1 < text_.size() ? text_[i + 1] : U' ';
      if (letter != U'P' && letter != U'p' && letter != U'S' && letter != U's')
        return diag_.Fail(At(i), "unknown link option (use -P or -S)");
      if (++options > 2) return diag_.Fail(At(i), "a link takes at most two options");
      i += 2;
    }
    if (i >= text_.size() || text_[i] != U':')
      return diag_.Fail(At(i),
                        "a link needs ':' and the program after its options, as in [X:prog]");
    const size_t colon = i;
    if (colon + 1 >= text_.size() || text_[colon + 1] == U' ' || text_[colon + 1] == U']')
      return diag_.Fail(At(colon + 1), "the program name must follow the ':' directly");
    const size_t close = text_.find(U']', colon + 2);
    if (close == std::u32string::npos) return diag_.Fail(At(colon), "the link has no closing ]");
    const std::u32string_view program(text_.data() + colon + 1, close - colon - 1);
    const size_t blank = program.find(U' ');
    if (blank != std::u32string_view::npos) {
      const size_t params = program.find_first_not_of(U' ', blank);
      if (params != std::u32string_view::npos && program.size() - params > kLinkParamsMax)
        return diag_.Fail(At(colon + 1 + params), "link parameters are limited to 80 characters");
    }
    length = close + 1;
    return true;
  }

  // One character as itself; a character that cannot be stored is
  // reported and the line goes on, so that every such character is named.
  void AddCharacter(size_t index) {
    const char32_t c = text_[index];
    if (const int code = OwnCode(c, settings_.hiddenChar); code >= 0) {
      Put(static_cast<uint8_t>(code), index);
      return;
    }
    if (c >= 0x20 && c != 0x7F && UnicodeToCp437(c) < 0) {
      // One message a line names every such character.
      if (missing_.empty()) missingAt_ = index;
      if (missing_.find(c) == std::u32string::npos) missing_ += c;
      ++badCharacters_;
      Put('?', index);
      return;
    }
    const int code = MapCharacter(c, At(index), diag_);
    const bool rawControl = c == U'\t' || c == U'\f';
    if (code < 0) {
      ++badCharacters_;
    } else if (const char* role = ReservedInText(code); role && !rawControl) {
      diag_.Fail(At(index), Written(c) + " can't stand in a text line: its code, " +
                                std::to_string(code) + ", is " + role +
                                "; it may be used in pictures");
      ++badCharacters_;
    } else if (code == settings_.hiddenChar) {
      diag_.Fail(At(index), Written(c) + " is the book's hidden character (see @hidden-char)");
      ++badCharacters_;
    }
    Put(static_cast<uint8_t>(code < 0 ? '?' : code), index);
  }

  bool AddMarkup(size_t at) {
    const std::vector<Token> tokens = Tokenise(text_, at);
    const MarkRule rule(tokens);
    char32_t open = 0;  // the emphasis mark now open, if any
    bool ok = true;
    size_t openedAt = 0, closeAt = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (t.kind == Token::Mark && !open && rule.Opens(k) && rule.CloserAfter(k) < tokens.size()) {
        Put(StyleCode(t.mark, true), t.start);
        open = t.mark, openedAt = t.start, closeAt = rule.CloserAfter(k);
      } else if (t.kind == Token::Mark && open && k == closeAt) {
        Put(StyleCode(t.mark, false), t.start);
        open = 0;
      } else if (t.kind == Token::Mark && open && t.mark != open && rule.Opens(k) &&
                 rule.CloserAfter(k) < closeAt) {
        // Reported, and the line read on for its other faults.
        ok = diag_.Fail(At(t.start), "emphases can't nest: close the one opened at column " +
                                         std::to_string(openedAt + 1) + " first");
      } else if (t.kind == Token::Mark) {
        Put(static_cast<uint8_t>(t.mark), t.start);
      } else if (text_[t.start] == U'\\') {
        ok = AddEscape(t.start) && ok;
      } else {
        AddCharacter(t.start);
      }
    }
    return ok;
  }

  static uint8_t StyleCode(char32_t mark, bool on) {
    if (mark == U'*') return on ? kEmph1On : kEmph1Off;
    if (mark == U'_') return on ? kEmph2On : kEmph2Off;
    return on ? kEmph3On : kEmph3Off;
  }

  // An escape at `at` (the backslash).
  bool AddEscape(size_t at) {
    const char32_t c = at + 1 < text_.size() ? text_[at + 1] : 0;
    switch (c) {
      case U'\\':
      case U'*':
      case U'_':
      case U'~':
      case U'@':
      case U'[':
      case U'-':
        Put(static_cast<uint8_t>(c), at);
        return true;
      case U't':
        Put(kTab, at);
        return true;
      case U'f':
        Put(kFormFeed, at);
        return true;
      case U'h':
        Put(settings_.hiddenChar, at);
        return true;
      case U'x': {
        std::string digits;
        for (size_t k = at + 2; k < at + 4 && k < text_.size() && text_[k] < 128; ++k)
          digits += static_cast<char>(text_[k]);
        const auto code = digits.size() == 2 ? ParseNumber("0x" + digits, 255) : std::nullopt;
        if (!code) return diag_.Fail(At(at), "\\x needs two hexadecimal digits, as in \\xFE");
        if (*code == kCR) return diag_.Fail(At(at), "\\x0D is the line end");
        Put(static_cast<uint8_t>(*code), at);
        return true;
      }
      default:
        return diag_.Fail(At(at), "unknown escape \\" + EncodeUtf8(std::u32string(c ? 1 : 0, c)) +
                                      " (write \\\\ for a backslash)");
    }
  }

  // What the author wrote at `index`: an escape as written, else the
  // character and its code point.
  std::string WrittenAt(size_t index) const {
    if (text_[index] != U'\\') return Written(text_[index]);
    const bool hex = index + 1 < text_.size() && text_[index + 1] == U'x';
    return EncodeUtf8(std::u32string_view(text_).substr(index, hex ? 4 : 2));
  }

  bool CheckWhole() {
    const std::string& b = out_.bytes;
    if (!b.empty() && (b[0] == kPlainPicture || b[0] == kColouredPicture))
      return diag_.Fail(At(Origin(0)),
                        "a text line can't begin with " + WrittenAt(Origin(0)) + ": its code, " +
                            std::to_string(static_cast<uint8_t>(b[0])) +
                            ", marks a picture line; put it in a picture, or something before it");
    if (out_.rawPrefix == 0 && (b.starts_with("[X") || b.starts_with("-C-")))
      return diag_.Fail(At(0),
                        "this line would read as a link or a screen-only line (write \\[X or "
                        "\\-C- for a line of text that begins so)");
    const int length = PlainLength(b);
    if (length > kStoredLineMax && line_.pieces.empty()) {  // a paragraph is wrapped later
      size_t i = 0;
      for (int counted = 0; (counted += b[i] == kTab ? 8 : 1) <= kStoredLineMax;) ++i;
      return diag_.Fail(At(Origin(i)), "the line is longer than 255 characters: it counts " +
                                           std::to_string(length) + " (" + kWhatCounts + ")");
    }
    return true;
  }

  const BookLine& line_;
  const std::u32string& text_;
  const BookSettings& settings_;
  Diagnostics& diag_;
  TextLineBytes out_;
  // Where the bytes of out_ come from: each from the character of the same
  // index (after the byte GuardLineStart may put in front: `guarded_`), as
  // in a line of plain or verbatim text, whose every character is one
  // byte; listed in origin_, as in a line with markup; or all from the
  // line's start, as in an encoded line.
  enum class Origins { OneToOne, Listed, LineStart };
  Origins origins_ = Origins::OneToOne;
  bool guarded_ = false;
  std::vector<size_t> origin_;  // the source index of each byte, when listed
  int badCharacters_ = 0;
  std::u32string missing_;  // the characters without a CP437 form, each once
  size_t missingAt_ = 0;    // where the first of them stands
};

}  // namespace

std::string CodePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

int MapCharacter(char32_t c, const SourcePlace& place, Diagnostics& diag) {
  if (c == U'\t') return kTab;
  if (c == U'\f') return kFormFeed;
  if (c < 0x20 || c == 0x7F) {
    diag.Fail(place, "control character " + CodePointName(c) + " in the source");
    return -1;
  }
  const int code = UnicodeToCp437(c);
  if (code >= 0) return code;
  diag.Fail(place, NoFormMessage(std::u32string(1, c)));
  return -1;
}

namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

std::string NamedCharacters(std::u32string_view characters) {
  std::vector<std::string> named;
  for (char32_t c : characters) named.push_back(Written(c));
  return Joined(named);
}

std::string NoFormMessage(std::u32string_view characters) {
  if (characters.size() == 1) {
    const std::u32string nearest = NearestForm(characters[0]);
    return Written(characters[0]) + " has no CP437 form" +
           (nearest.empty() ? std::string()
                            : "; write " + EncodeUtf8(nearest) +
                                  " instead (--translit replaces such characters)");
  }
  std::vector<std::string> instead;
  for (char32_t c : characters)
    if (const std::u32string nearest = NearestForm(c); !nearest.empty())
      instead.push_back(EncodeUtf8(nearest) + " for " + EncodeUtf8(std::u32string(1, c)));
  return NamedCharacters(characters) + " have no CP437 form" +
         (instead.empty()
              ? ""
              : "; write " + Joined(instead) + " (--translit replaces such characters)");
}

bool MayBeHiddenChar(int code) {
  static constexpr int kReserved[] = {0, 1, 3, 4, 5, 6, 9, 12, 13, 16, 17, 27, 32};
  for (int r : kReserved)
    if (r == code) return false;
  return code >= 0 && code < 256;
}

int UnusedHiddenChar(const BookSource& book) {
  bool used[256] = {};
  for (const BookLine& line : book.lines) {
    for (char c : line.bytes) used[static_cast<uint8_t>(c)] = true;
    for (char32_t c : line.source) {
      if (c < 0x80)
        used[c] = true;  // ASCII is its own code
      else if (const int code = UnicodeToCp437(c); code >= 0)
        used[code] = true;
    }
  }
  for (int code = 2; code < 256; ++code)
    if (MayBeHiddenChar(code) && !used[code] && !IsPhraseCode(static_cast<uint8_t>(code)))
      return code;
  return -1;
}

bool EncodeOwnCharacters(std::u32string_view text, uint8_t hiddenChar, std::string& bytes) {
  const size_t had = bytes.size();
  bytes.resize(had + text.size());
  char* out = bytes.data() + had;
  if (NarrowPrintableAscii(text, hiddenChar, out)) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = OwnCode(text[i], hiddenChar);
    if (code < 0) {
      bytes.resize(had);
      return false;
    }
    out[i] = static_cast<char>(code);
  }
  return true;
}

int PlainLength(std::string_view bytes) {
  int length = 0;
  for (char c : bytes) length += c == kTab ? 8 : 1;
  return length;
}

bool ConvertTextLine(const BookLine& line, const BookSettings& settings, TextLineBytes& out,
                     Diagnostics& diag) {
  return TextLineBuilder(line, settings, diag).Build(out);
}

bool ConvertPlainText(std::u32string_view text, const SourcePlace& place, int firstColumn,
                      std::string& out, Diagnostics& diag) {
  out.clear();
  bool ok = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const SourcePlace at = place.AtColumn(firstColumn + static_cast<int>(i));
    const int code = MapCharacter(text[i], at, diag);
    if (code == kTab || code == kFormFeed) diag.Fail(at, "a tab or form feed can't stand here");
    ok = ok && code >= 0 && code != kTab && code != kFormFeed;
    out += static_cast<char>(code);
  }
  return ok;
}

}  // namespace tome
