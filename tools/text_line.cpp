#include "tools/text_line.h"

#include <cstdio>

#include "book/line_reader.h"
#include "platform/cp437.h"
#include "tools/colour_names.h"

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

std::string Glyph(int code) {
  return Cp437ToUtf8(static_cast<uint8_t>(code));
}

// Builds the bytes of one text line, one source character at a time.
class TextLineBuilder {
 public:
  TextLineBuilder(const BookLine& line, const BookSettings& settings, Diagnostics& diag)
      : line_(line), text_(line.source), settings_(settings), diag_(diag) {}

  bool Build(TextLineBytes& out) {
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
    if (line_.form == LineForm::Verbatim) {
      for (; at < text_.size(); ++at)
        if (!AddCharacter(at)) return false;
    } else if (!AddMarkup(at)) {
      return false;
    }
    if (!CheckWhole()) return false;
    out = std::move(out_);
    return true;
  }

 private:
  SourcePlace At(size_t index) const { return line_.place.AtColumn(static_cast<int>(index) + 1); }

  bool AddPrefix(size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const int code = MapCharacter(text_[i], At(i), diag_);
      if (code < 0) return false;
      if (code < 32) return diag_.Fail(At(i), "a control character can't stand in a link");
      out_.bytes += static_cast<char>(code);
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

  bool AddCharacter(size_t index) {
    const int code = MapCharacter(text_[index], At(index), diag_);
    if (code < 0) return false;
    const bool rawControl = text_[index] == U'\t' || text_[index] == U'\f';
    if (const char* role = ReservedInText(code); role && !rawControl)
      return diag_.Fail(At(index), Glyph(code) + " can't stand in a text line (its code is " +
                                       role + "); it may be used in pictures");
    if (code == settings_.hiddenChar)
      return diag_.Fail(At(index),
                        Glyph(code) + " is the book's hidden character (see @hidden-char)");
    out_.bytes += static_cast<char>(code);
    return true;
  }

  bool AddMarkup(size_t at) {
    char32_t open = 0;  // the emphasis mark now open, if any
    size_t openedAt = 0;
    for (; at < text_.size(); ++at) {
      const char32_t c = text_[at];
      if (c == U'*' || c == U'_' || c == U'~') {
        if (open && open != c)
          return diag_.Fail(At(at), "emphases can't nest: close the one opened at column " +
                                        std::to_string(openedAt + 1) + " first");
        const bool on = !open;
        out_.bytes += static_cast<char>(StyleCode(c, on));
        open = on ? c : 0;
        openedAt = at;
      } else if (c == U'\\') {
        if (!AddEscape(at)) return false;
      } else if (!AddCharacter(at)) {
        return false;
      }
    }
    if (open) {
      const char mark[2] = {static_cast<char>(open), 0};
      return diag_.Fail(At(openedAt), std::string("emphasis ") + mark +
                                          " is not closed on this line (write \\" + mark +
                                          " for the character)");
    }
    return true;
  }

  static uint8_t StyleCode(char32_t mark, bool on) {
    if (mark == U'*') return on ? kEmph1On : kEmph1Off;
    if (mark == U'_') return on ? kEmph2On : kEmph2Off;
    return on ? kEmph3On : kEmph3Off;
  }

  // An escape at `at` (the backslash); moves `at` to its last character.
  bool AddEscape(size_t& at) {
    const char32_t c = at + 1 < text_.size() ? text_[at + 1] : 0;
    switch (c) {
      case U'\\':
      case U'*':
      case U'_':
      case U'~':
      case U'@':
        out_.bytes += static_cast<char>(c);
        break;
      case U't':
        out_.bytes += static_cast<char>(kTab);
        break;
      case U'f':
        out_.bytes += static_cast<char>(kFormFeed);
        break;
      case U'h':
        out_.bytes += static_cast<char>(settings_.hiddenChar);
        break;
      case U'x': {
        std::string digits;
        for (size_t k = at + 2; k < at + 4 && k < text_.size() && text_[k] < 128; ++k)
          digits += static_cast<char>(text_[k]);
        const auto code = digits.size() == 2 ? ParseNumber("0x" + digits, 255) : std::nullopt;
        if (!code) return diag_.Fail(At(at), "\\x needs two hexadecimal digits, as in \\xFE");
        if (*code == kCR) return diag_.Fail(At(at), "\\x0D is the line end");
        if (IsStyleCode(static_cast<uint8_t>(*code)))
          return diag_.Fail(At(at), "that code is an emphasis code; use *, _ or ~");
        out_.bytes += static_cast<char>(*code);
        at += 3;
        return true;
      }
      default:
        return diag_.Fail(At(at), "unknown escape (write \\\\ for a backslash)");
    }
    ++at;
    return true;
  }

  bool CheckWhole() {
    const std::string& b = out_.bytes;
    if (!b.empty() && (b[0] == kPlainPicture || b[0] == kColouredPicture))
      return diag_.Fail(At(0), "a text line can't begin with code " +
                                   std::to_string(static_cast<uint8_t>(b[0])) +
                                   " (it would read as a picture line)");
    if (out_.rawPrefix == 0 && (b.starts_with("[X") || b.starts_with("-C-")))
      return diag_.Fail(At(0), "this line would read as a link or a screen-only line");
    if (PlainLength(b) > kStoredLineMax)
      return diag_.Fail(line_.place, "the line is longer than 255 characters (a tab counts 8)");
    return true;
  }

  const BookLine& line_;
  const std::u32string& text_;
  const BookSettings& settings_;
  Diagnostics& diag_;
  TextLineBytes out_;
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
  if (code < 0) diag.Fail(place, CodePointName(c) + " has no CP437 form");
  return code;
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
  for (size_t i = 0; i < text.size(); ++i) {
    const SourcePlace at = place.AtColumn(firstColumn + static_cast<int>(i));
    const int code = MapCharacter(text[i], at, diag);
    if (code < 0) return false;
    if (code == kTab || code == kFormFeed)
      return diag.Fail(at, "a tab or form feed can't stand here");
    out += static_cast<char>(code);
  }
  return true;
}

}  // namespace tome
