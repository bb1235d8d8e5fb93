#include "tools/source_parser.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book_image.h"
#include "tools/ansi_import.h"
#include "tools/colour_names.h"
#include "tools/input_file.h"
#include "tools/picture_block.h"
#include "tools/source_reader.h"
#include "tools/text_line.h"
#include "tools/wrapped_prose.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tome {

namespace {

namespace fs = std::filesystem;

// The outermost file has depth 0, so a file at depth 16 can still be read but can't include
// another.
constexpr int kIncludeDepthMax = 16;
// More than the largest picture a book can hold takes, escapes included.
constexpr size_t kImportBytesMax = 32u << 20;

bool IsBlank(char32_t c) {
  return c == U' ' || c == U'\t';
}

// The result is a view into the caller's text and is valid only as long as that text.
std::u32string_view Trimmed(std::u32string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// ASCII text of a directive's argument ("on", "light-grey/black"); empty
// when it holds anything else.
std::string Ascii(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    // One character outside ASCII empties the whole result, so a name or value is never matched by
    // a part of itself.
    if (c >= 128) return "";
    out += static_cast<char>(c);
  }
  return out;
}

// The blank-separated words of a directive's argument, each with its offset.
std::vector<std::pair<std::u32string_view, size_t>> Words(std::u32string_view text) {
  // Expects trimmed text, since a leading blank would give an empty first word. "bar=7 text=2"
  // gives the words at offsets 0 and 6; an empty text gives none.
  std::vector<std::pair<std::u32string_view, size_t>> words;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    words.emplace_back(text.substr(i, end - i), i);
    i = end;
    while (i < text.size() && IsBlank(text[i])) ++i;
  }
  return words;
}

// A directive line split into its name and its argument.
struct Directive {
  // The line is not owned, and rawName and args are views into its text, so a Directive must not
  // outlive the SourceLine it was split from.
  const SourceLine* line;
  std::string name;          // without the "@"; empty unless ASCII
  std::u32string_view rawName;  // as written
  std::u32string_view args;  // trimmed
  int argsColumn = 0;        // column of the argument's first character

  SourcePlace Place() const { return line->place.AtColumn(1); }
  SourcePlace ArgsPlace() const { return line->place.AtColumn(argsColumn); }
};

Directive SplitDirective(const SourceLine& line) {
  Directive d{&line, "", {}, {}, 0};
  const std::u32string_view text = line.text;
  // Starts behind the "@", which the caller has already checked. For "@title  My Book" the name
  // ends at index 6 and the argument starts at index 8, which makes argsColumn 9.
  size_t end = 1;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  d.rawName = text.substr(1, end - 1);
  d.name = Ascii(d.rawName);
  // Both spellings become one name here, so that a setting given once in each spelling still
  // counts as given twice.
  if (d.name == "colors") d.name = "colours";
  if (d.name == "menu-color") d.name = "menu-colour";
  size_t start = end;
  while (start < text.size() && IsBlank(text[start])) ++start;
  d.args = Trimmed(text.substr(start));
  d.argsColumn = static_cast<int>(start) + 1;
  return d;
}

// A tab moves to the next multiple of 8 columns, as in a terminal (and as
// `col -b` output and tab-aligned tables expect).
std::u32string ExpandTabs(std::u32string_view text) {
  if (text.find(U'\t') == std::u32string_view::npos) return std::u32string(text);
  std::u32string out;
  for (char32_t c : text)
    if (c == U'\t')
      out.append(8 - out.size() % 8, U' ');
    else
      out += c;
  return out;
}

class SourceParser {
 public:
  // `plainText`: the file read is a plain text (ParsePlainText).
  SourceParser(BookSource& book, const SourceOptions& options, Diagnostics& diag,
               bool plainText = false)
      : book_(book), options_(options), diag_(diag), plainText_(plainText) {}

  // Reads one file; `path` also names it in messages. An error in a line is
  // reported and reading goes on with the next line, so that one run shows
  // every error; a limit passed stops reading at once.
  // `text`, when given, holds the file's bytes, which are then not read.
  bool ParseFile(const std::string& path, int depth, bool verbatim = false,
                 const std::string_view* text = nullptr) {
    // A file read for its lines alone includes nothing: only the others
    // are kept among the files being read, which an @include may not name.
    std::error_code ec;
    const std::string key = verbatim ? "" : fs::weakly_canonical(path, ec).string();
    if (!verbatim) including_.insert(key);
    book_.inputs.push_back(path);
    const std::string dir = fs::path(path).parent_path().string();
    const Block outer = block_;
    if (verbatim) block_ = Block::Included;
    const auto take = [&](SourceLine& line) {
      ParseLine(line, dir, depth);
      return !stopped_;
    };
    const bool read = text ? ReadSourceText(*text, path, options_, take, diag_, book_.replaced)
                           : ReadSourceLines(path, path, options_, take, diag_, book_.replaced);
    if (!verbatim) including_.erase(key);
    if (!verbatim) FlushParagraph();
    if (!read || stopped_) return Stop();
    if (verbatim) {
      block_ = outer;
      return true;
    }
    if (block_ == Block::Verbatim) diag_.Fail(verbatimPlace_, "@verbatim without @end");
    if (block_ == Block::Picture) diag_.Fail(picture_.place, "picture without @end");
    block_ = Block::None;
    return true;
  }

  bool Finish() {
    if (!WrapProse(book_, diag_)) return false;
    if (sectionPending_) return diag_.Fail(book_.sections.back().place, "the section has no lines");
    if (menuBlock_) {
      if (!BuildPicture(*menuBlock_, book_.settings.menuColour, book_.menuPicture, diag_))
        return false;
      if (book_.menuPicture.size() > static_cast<size_t>(kMenuPictureRows))
        return diag_.Fail(menuBlock_->place, "a picture menu has at most 50 rows");
    }
    if (book_.lines.empty() && diag_.Count() == 0)
      return diag_.Fail("tomebind: the book has no text");
    WarnOfLongMenuNames(book_, diag_);
    if (book_.settings.schemeNumber < 0) book_.settings.schemeNumber = book_.settings.hasColours;
    return true;
  }

 private:
  // Verbatim: between @verbatim and @end; Included: a file brought in by
  // @include FILE verbatim, every line of it a verbatim line.
  enum class Block { None, Verbatim, Included, Picture };

  // Stops the reading (a limit was passed); returns false.
  bool Stop() {
    stopped_ = true;
    return false;
  }

  bool ParseLine(const SourceLine& line, const std::string& dir, int depth) {
    const std::u32string& text = line.text;
    if (block_ == Block::Included) return PlainLines(line);
    if (block_ == Block::Verbatim) {
      if (Trimmed(text) == U"@end") {
        block_ = Block::None;
        return true;
      }
      return AddTextLine(line, LineForm::Verbatim);
    }
    if (block_ == Block::Picture) return PictureLine(line, dir);
    if (text.starts_with(U"@#")) return true;
    if (text.starts_with(U"@")) {
      FlushParagraph();
      return Command(SplitDirective(line), dir, depth);
    }
    if (wrap_) return ProseLine(line);
    return AddTextLine(line, LineForm::Text);
  }

  // A line of a plain text, its tabs expanded. A line longer than a book
  // line goes on in the next one, so that a plain text never fails for it.
  bool PlainLines(const SourceLine& line) {
    std::u32string_view text = line.text;
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // The common line, short and of characters that stand for themselves
    // (so no tab among them), goes in as it is.
    if (BookLine encoded; text.size() <= static_cast<size_t>(kStoredLineMax) &&
                          EncodedLine(line.place, text, encoded))
      return AddLine(std::move(encoded));
    const std::u32string expanded = ExpandTabs(text);
    text = expanded;
    if (text.size() > static_cast<size_t>(kStoredLineMax))
      diag_.Warn(line.place, "a line of " + std::to_string(text.size()) +
                                 " characters goes on in the next line: a book line holds 255");
    size_t at = 0;
    for (; text.size() - at > static_cast<size_t>(kStoredLineMax); at += kStoredLineMax) {
      if (!AddPlainLine(line.place, text.substr(at, kStoredLineMax))) return false;
    }
    return AddPlainLine(line.place, text.substr(at));
  }

  // A line of plain text, without the blanks at its end.
  bool AddPlainLine(const SourcePlace& place, std::u32string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    BookLine line;
    if (!EncodedLine(place, text, line)) {
      line.place = place;
      line.form = LineForm::Plain;
      line.source = text;
    }
    return AddLine(std::move(line));
  }

  // In a plain text (not a file included verbatim, where a later
  // @hidden-char may change the hidden character) a line whose every
  // character stands for itself, as most do, is kept in its CP437 bytes, a
  // quarter of the room: true when `line` is that line.
  bool EncodedLine(const SourcePlace& place, std::u32string_view text, BookLine& line) {
    if (!plainText_ || !EncodeOwnCharacters(text, book_.settings.hiddenChar, line.bytes))
      return false;
    line.place = place;
    line.form = LineForm::Encoded;
    return true;
  }

  // A line of @wrap prose: it joins the paragraph before it, unless it is
  // blank (which ends the paragraph and stands as an empty line), begins
  // with a blank or a list mark (which starts a paragraph of its own) or
  // would be a link or screen-only line (which stands alone).
  bool ProseLine(const SourceLine& line) {
    const std::u32string_view text = Trimmed(line.text).empty() ? U"" : std::u32string_view(line.text);
    const bool alone = text.empty() || text.starts_with(U"[X") || text.starts_with(U"-C-");
    if (alone || ProseLead(text) > 0) FlushParagraph();
    if (alone) return AddTextLine(line, LineForm::Text);
    std::u32string_view kept = text;
    while (!kept.empty() && IsBlank(kept.back())) kept.remove_suffix(1);
    if (!paragraph_) {
      paragraph_.emplace();
      paragraph_->place = line.place;
    } else {
      paragraph_->source += U' ';
    }
    paragraph_->pieces.emplace_back(paragraph_->source.size(), line.place);
    paragraph_->source += kept;
    return true;
  }

  bool FlushParagraph() {
    if (!paragraph_) return true;
    BookLine paragraph = std::move(*paragraph_);
    paragraph_.reset();
    return AddLine(std::move(paragraph));
  }

  // A line of the book: sets the first line of a section that waits for one.
  // A line beyond the most a book can hold stops the reading.
  bool AddLine(BookLine line) {
    if (book_.lines.size() == static_cast<size_t>(kLinesMax)) {
      diag_.Fail(line.place, "the book has more than 16,800 lines");
      return Stop();
    }
    book_.lines.push_back(std::move(line));
    if (sectionPending_) {
      // Taken after the push, so line numbers count from 1: a section before the book's first line
      // gets firstLine 1.
      book_.sections.back().firstLine = static_cast<int>(book_.lines.size());
      sectionPending_ = false;
    }
    return true;
  }

  bool AddTextLine(const SourceLine& source, LineForm form) {
    BookLine line;
    line.place = source.place;
    line.form = form;
    line.source = source.text;
    while (!line.source.empty() && IsBlank(line.source.back())) line.source.pop_back();
    // Blank lines among the settings are not the book's; a plain text's are.
    if (line.source.empty() && book_.lines.empty() && form != LineForm::Plain) return true;
    return AddLine(std::move(line));
  }

  // A setting that may be given once.
  bool Once(const Directive& d) {
    // The name is recorded before its value is checked, so a second @title is refused even when
    // the first was wrong. emplace keeps the first place, which the message shows.
    const auto [first, isNew] = given_.emplace(d.name, d.Place());
    if (!isNew)
      return diag_.Fail(
          d.Place(), "@" + d.name + " given twice (first at " + DescribePlace(first->second) + ")");
    return true;
  }

  bool NoArgs(const Directive& d) {
    if (!d.args.empty()) return diag_.Fail(d.ArgsPlace(), "@" + d.name + " takes nothing after it");
    return true;
  }

  // The argument as CP437 text of at most `max` characters.
  bool Text(const Directive& d, int max, const std::string& what, std::string& out) {
    // The length is checked on the converted text. With the argument at column 8 and a maximum of
    // 10, the message points at column 18, the eleventh character.
    if (!ConvertPlainText(d.args, d.line->place, d.argsColumn, out, diag_)) return false;
    if (static_cast<int>(out.size()) > max)
      return diag_.Fail(d.line->place.AtColumn(d.argsColumn + max),
                        what + " is longer than " + std::to_string(max) + " characters (it has " +
                            std::to_string(out.size()) + ")");
    return true;
  }

  // A setting given once as a number from min to max.
  template <typename Field>
  bool NumberSetting(const Directive& d, unsigned min, unsigned max, Field& field) {
    if (!Once(d)) return false;
    const auto value = ParseNumber(Ascii(d.args), max);
    if (!value || *value < min)
      return diag_.Fail(d.ArgsPlace(), "@" + d.name + " needs a number from " +
                                           std::to_string(min) + " to " + std::to_string(max));
    field = static_cast<Field>(*value);
    return true;
  }

  // A colour written at `column` of the directive's line.
  bool Colour(const Directive& d, std::u32string_view text, int column, uint8_t& out) {
    const auto attr = ParseAttribute(Ascii(text));
    if (!attr)
      return diag_.Fail(d.line->place.AtColumn(column), ColourProblem(EncodeUtf8(text)));
    out = *attr;
    return true;
  }

  // A setting given once as one of `names`; the field gets the name's index.
  template <typename Field>
  bool ChoiceSetting(const Directive& d, std::initializer_list<std::string_view> names,
                     Field& field) {
    if (!Once(d)) return false;
    const std::string word = Ascii(d.args);
    int i = 0;
    std::string list;
    for (std::string_view name : names) {
      if (word == name) {
        // The index becomes the field's value, so the order of the names has to match the field's
        // values: "print" in the @rights list is 1, "on" in the @phrases list is 1.
        field = static_cast<Field>(i);
        return true;
      }
      list += (i++ ? "|" : "") + std::string(name);
    }
    return diag_.Fail(d.ArgsPlace(), "@" + d.name + " needs one of " + list);
  }

  // A directive outside a picture or @verbatim block.
  bool Command(const Directive& d, const std::string& dir, int depth) {
    BookSettings& s = book_.settings;
    const std::string& n = d.name;
    if (n == "title") return Once(d) && Text(d, kTitleMax, "the title", s.title);
    if (n == "margin") return NumberSetting(d, 0, 80, s.leftMargin);
    if (n == "scheme") return NumberSetting(d, 0, 18, s.schemeNumber);
    if (n == "colours") return Once(d) && Colours(d);
    if (n == "menu-colour") return Once(d) && Colour(d, d.args, d.argsColumn, s.menuColour);
    if (n == "menu-highlight") return Once(d) && Colour(d, d.args, d.argsColumn, s.menuHighlight);
    if (n == "decoration") return NumberSetting(d, 0, 50, s.decorationLevel);
    if (n == "heading") {
      if (s.headings.size() == kHeadingsMax)
        return diag_.Fail(d.Place(), "a book has at most 3 headings");
      return Text(d, kHeadingMax, "a heading", s.headings.emplace_back());
    }
    if (n == "info") {
      if (s.infoLines.size() == kInfoLinesMax)
        return diag_.Fail(d.Place(), "a book has at most 10 information lines");
      return Text(d, kInfoLineMax, "an information line", s.infoLines.emplace_back());
    }
    if (n == "rights")
      return ChoiceSetting(d, {"none", "print", "export", "marked"}, s.outputRights);
    if (n == "marked-max") return NumberSetting(d, 1, 65535, s.markedMaxLines);
    if (n == "hidden-char") return Once(d) && HiddenChar(d);
    if (n == "phrases") return ChoiceSetting(d, {"off", "on"}, s.phraseCoding);
    if (n == "section") return Section(d);
    if (n == "wrap") {
      if (d.args.empty() || Ascii(d.args) == "off") {
        wrap_ = d.args.empty();
        return true;
      }
      return diag_.Fail(d.ArgsPlace(), "@wrap takes nothing, or off");
    }
    if (n == "page") {
      if (!NoArgs(d)) return false;
      BookLine line;
      line.place = d.line->place;
      line.form = LineForm::Verbatim;
      line.source.assign(1, U'\f');
      return AddLine(std::move(line));
    }
    if (n == "verbatim") {
      if (!NoArgs(d)) return false;
      block_ = Block::Verbatim;
      verbatimPlace_ = d.Place();
      return true;
    }
    if (n == "picture" || n == "picture-menu") return OpenPicture(d, n == "picture-menu");
    if (n == "key") return Key(d);
    if (n == "import-ans" || n == "import-bin") {
      PictureBlock block;
      block.place = d.Place();
      if (!Import(d, dir, block)) return false;
      std::vector<BookLine> lines;
      if (!BuildPicture(block, 0x07, lines, diag_)) return false;
      return AddLines(lines);
    }
    if (n == "include") return Include(d, dir, depth);
    if (n == "end" || n == "paint")
      return diag_.Fail(d.Place(), "@" + n + " outside a picture or @verbatim block");
    return diag_.Fail(d.Place(), "unknown directive @" + Quote(EncodeUtf8(d.rawName)) +
                                     " (write \\@ to begin a text line with @)");
  }

  bool Colours(const Directive& d) {
    BookSettings& s = book_.settings;
    s.hasColours = true;
    if (d.args.empty()) return diag_.Fail(d.Place(), "@colours needs NAME=COLOUR pairs");
    for (const auto& [item, at] : Words(d.args)) {
      const int column = d.argsColumn + static_cast<int>(at);
      const size_t eq = item.find(U'=');
      // Without "=" the whole word becomes the name and could match a slot, which is why eq is
      // tested as well. In "@colours bar=red text=blue" the second pair is at column 18 and its
      // colour at 18 + 4 + 1 = 23.
      const std::string name = Ascii(item.substr(0, eq));
      uint8_t* slot = name == "bar"     ? &s.barColour
                      : name == "text"  ? &s.textColour
                      : name == "emph1" ? &s.emph1Colour
                      : name == "emph2" ? &s.emph2Colour
                      : name == "emph3" ? &s.emph3Colour
                                        : nullptr;
      if (!slot || eq == std::u32string_view::npos)
        return diag_.Fail(d.line->place.AtColumn(column),
                          "@colours takes bar=, text=, emph1=, emph2= and emph3=");
      if (!Colour(d, item.substr(eq + 1), column + static_cast<int>(eq) + 1, *slot)) return false;
    }
    return true;
  }

  bool HiddenChar(const Directive& d) {
    BookSettings& s = book_.settings;
    int code = -1;
    const std::u32string_view a = d.args;
    if (a.size() == 4 && a[0] == U'\\' && a[1] == U'x') {
      const auto value = ParseNumber("0x" + Ascii(a.substr(2)), 255);
      code = value ? static_cast<int>(*value) : -1;
    } else if (a.size() == 1) {
      code = MapCharacter(a[0], d.ArgsPlace(), diag_);
      if (code < 0) return false;
    }
    if (!MayBeHiddenChar(code))
      return diag_.Fail(d.ArgsPlace(),
                        "@hidden-char needs one character (or \\xHH) that is not "
                        "a blank or a control code that lines use");
    s.hiddenChar = static_cast<uint8_t>(code);
    s.hiddenCharPlace = d.ArgsPlace();
    return true;
  }

  bool Section(const Directive& d) {
    // The new section is refused and the flag stays set, so the next line goes to the section that
    // was already waiting.
    if (sectionPending_) return diag_.Fail(book_.sections.back().place, "the section has no lines");
    if (book_.sections.size() == kSectionsMax)
      return diag_.Fail(d.Place(), "a book has at most 140 sections");
    SectionStart section;
    section.place = d.Place();
    section.named = !d.args.empty();
    if (section.named) {
      // Looking at the last section is enough: once an unnamed one is stored, no named one gets in
      // after it.
      if (!book_.sections.empty() && !book_.sections.back().named)
        return diag_.Fail(d.Place(), "a section with a menu entry can't follow one without");
      // Named sections come first, so every section so far has a menu entry.
      if (book_.sections.size() == kMenuEntriesMax)
        return diag_.Fail(d.Place(), "a book has at most 56 menu entries");
      if (!Text(d, kMenuEntryMax, "a menu entry", section.name)) return false;
    }
    book_.sections.push_back(std::move(section));
    sectionPending_ = true;
    return true;
  }

  // @key: a character of paint rows and its colour, in force from here on.
  bool Key(const Directive& d) {
    const std::u32string_view a = d.args;
    // Starts behind the key character. "R  red" moves i to 3, where the colour begins; "Rred"
    // leaves it at 1 with more text to come, which means a key of several characters. A blank
    // can't be a key because it marks an unpainted cell in a paint row.
    size_t i = 1;
    if (a.empty() || IsBlank(a[0]))
      return diag_.Fail(d.Place(), "@key needs a key character and a colour");
    while (i < a.size() && IsBlank(a[i])) ++i;
    if (i == 1 && a.size() > 1) return diag_.Fail(d.ArgsPlace(), "a colour key is one character");
    uint8_t attr = 0;
    if (!Colour(d, a.substr(i), d.argsColumn + static_cast<int>(i), attr)) return false;
    // A key defined again takes the new colour, and keys stay in force for later pictures.
    keys_[a[0]] = attr;
    return true;
  }

  bool OpenPicture(const Directive& d, bool menu) {
    // Starts from an empty block, as the last picture may have left its rows here or been moved
    // away.
    picture_ = PictureBlock{};
    picture_.place = d.Place();
    picture_.menu = menu;
    block_ = Block::Picture;  // even when an option is wrong, the rows are the picture's
    if (menu && menuBlock_) return diag_.Fail(d.Place(), "@picture-menu given twice");
    for (const auto& [item, at] : Words(d.args)) {
      const int column = d.argsColumn + static_cast<int>(at);
      if (item.starts_with(U"colour=") || item.starts_with(U"color=")) {
        uint8_t attr = 0;
        const size_t eq = item.find(U'=');
        if (!Colour(d, item.substr(eq + 1), column + static_cast<int>(eq) + 1, attr)) return false;
        picture_.colour = attr;
      } else if (!menu && item.starts_with(U"width=")) {
        const auto value = ParseNumber(Ascii(item.substr(6)), kPictureRowMax);
        if (!value || *value == 0)
          return diag_.Fail(d.line->place.AtColumn(column), "width= needs a number from 1 to 255");
        picture_.width = static_cast<int>(*value);
      } else {
        return diag_.Fail(
            d.line->place.AtColumn(column),
            menu ? "@picture-menu takes colour=" : "@picture takes colour= and width=");
      }
    }
    return true;
  }

  // A line inside a picture block: a row, a paint row or a directive
  // allowed there.
  bool PictureLine(const SourceLine& line, const std::string& dir) {
    const std::u32string& text = line.text;
    if (text.starts_with(U"@#")) return true;
    if (text.starts_with(U"@")) {
      const Directive d = SplitDirective(line);
      if (d.name == "end") return NoArgs(d) && ClosePicture();
      if (d.name == "key") return Key(d);
      if (d.name == "paint") {
        if (!NoArgs(d)) return false;
        // Character rows need not come first: with paint rows alone, BuildPicture puts blanks
        // under the colours.
        if (picture_.painting || picture_.imported)
          return diag_.Fail(d.Place(), "one @paint per picture, after its rows");
        picture_.painting = true;
        return true;
      }
      if (d.name == "import-ans" || d.name == "import-bin") {
        if (!picture_.rows.empty() || picture_.painting || picture_.imported)
          return diag_.Fail(d.Place(), "an import stands alone in its picture block");
        return Import(d, dir, picture_);
      }
      return diag_.Fail(d.Place(),
                        "only @key, @paint, @import-ans, @import-bin and @end may "
                        "stand in a picture (write \\@ for a row beginning with @)");
    }
    // This refuses an empty line after the import as well, since every line that isn't a directive
    // counts as a row.
    if (picture_.imported)
      return diag_.Fail(line.place, "an import stands alone in its picture block");
    // Characters and paint are counted together, hence twice the lines of a book. The check bounds
    // the rows held in memory before @end, where the picture is first built.
    if (picture_.rows.size() + picture_.paint.size() >= 2 * static_cast<size_t>(kLinesMax)) {
      diag_.Fail(line.place, "the picture has more rows than a book has lines");
      return Stop();
    }
    SourceLine row = line;
    // "\@" gives a row that begins with "@"; each further backslash in front
    // of it stands for itself.
    const size_t at = row.text.find_first_not_of(U'\\');
    // A row written \@x becomes @x, and \\@x becomes \@x. Backslashes before any other character,
    // or alone in the row, are left as they are.
    if (at > 0 && at != std::u32string::npos && row.text[at] == U'@') row.text.erase(0, 1);
    (picture_.painting ? picture_.paint : picture_.rows).push_back(std::move(row));
    return true;
  }

  bool ClosePicture() {
    block_ = Block::None;
    // Copied at @end, so a key defined after the paint rows of the same block still applies to
    // them, while keys defined later don't change a menu picture that waits to be built.
    picture_.keys = keys_;
    if (picture_.menu) {
      book_.pictureMenu = true;
      menuBlock_ = std::move(picture_);  // built at the end, in the final menu colour
      return true;
    }
    // Built apart from the book, so that a picture with an error adds no lines at all.
    std::vector<BookLine> lines;
    if (!BuildPicture(picture_, 0x07, lines, diag_)) return false;
    return AddLines(lines);
  }

  bool AddLines(std::vector<BookLine>& lines) {
    for (BookLine& line : lines)
      if (!AddLine(std::move(line))) return false;
    return true;
  }

  // Reads the rows of an ANSI or binary screen file into `block`.
  bool Import(const Directive& d, const std::string& dir, PictureBlock& block) {
    if (d.args.empty()) return diag_.Fail(d.Place(), "@" + d.name + " needs a file name");
    const std::string name = Ascii(d.args);
    if (name.empty()) return diag_.Fail(d.ArgsPlace(), "file names must be plain ASCII");
    // The name is taken relative to the directory of the file that holds the directive, not the
    // working directory; an absolute name replaces that directory.
    const std::string path = (fs::path(dir) / name).lexically_normal().string();
    std::string bytes, error;
    // Listed before it is read, so the inputs also name a file that could not be imported.
    book_.inputs.push_back(path);
    if (!ReadInputFile(path, kImportBytesMax, bytes, error))
      return diag_.Fail(d.ArgsPlace(), "cannot import: " + Quote(error, 200));
    const int maxRows = block.menu ? kMenuPictureRows : kLinesMax;
    const bool ok = d.name == "import-ans"
                        ? ImportAnsi(bytes, maxRows, block.importedRows, error)
                        : ImportBinaryScreen(bytes, maxRows, block.importedRows, error);
    if (!ok) return diag_.Fail(d.ArgsPlace(), path + ": " + error);
    if (block.importedRows.empty())
      return diag_.Fail(d.ArgsPlace(), path + ": the picture is empty");
    // Set only on success. After a failed import the block still takes rows or another import.
    block.imported = true;
    return true;
  }

  // @include FILE, or @include FILE verbatim for a plain text file whose
  // every line is a verbatim line.
  bool Include(const Directive& d, const std::string& dir, int depth) {
    std::u32string_view args = d.args;
    const bool verbatim = args.ends_with(U" verbatim") || args.ends_with(U"\tverbatim");
    // Cuts the 8 letters of the word and then the blanks before it: "notes.txt verbatim" leaves
    // "notes.txt". As a blank must stand in front of the word, a file named just "verbatim" can
    // still be included.
    if (verbatim) args = Trimmed(args.substr(0, args.size() - 8));
    const std::string name = Ascii(args);
    if (name.empty()) return diag_.Fail(d.Place(), "@include needs a plain ASCII file name");
    if (depth >= kIncludeDepthMax)
      return diag_.Fail(d.Place(), "files include each other too deeply");
    const std::string path = (fs::path(dir) / name).lexically_normal().string();
    std::error_code ec;
    if (including_.count(fs::weakly_canonical(path, ec).string()))
      return diag_.Fail(d.Place(), path + " includes itself");
    // Asked before ParseFile, where a failed read would stop the whole parse; found here, it costs
    // only this directive.
    if (const std::string problem = InputProblem(path); !problem.empty())
      return diag_.Fail(d.ArgsPlace(), "cannot read " + Quote(path, 200) + ": it " + problem);
    return ParseFile(path, depth + 1, verbatim);
  }

  BookSource& book_;
  const SourceOptions& options_;
  Diagnostics& diag_;
  std::map<std::string, SourcePlace> given_;
  std::set<std::string> including_;
  ColourKeys keys_;
  Block block_ = Block::None;
  SourcePlace verbatimPlace_;
  PictureBlock picture_;
  std::optional<PictureBlock> menuBlock_;
  bool sectionPending_ = false;
  bool stopped_ = false;
  const bool plainText_;
  bool wrap_ = false;                 // @wrap: text lines are prose to join and wrap
  std::optional<BookLine> paragraph_;  // the prose paragraph being joined
};

}  // namespace

namespace {

// Reads one top-level file (its bytes in `text`, or read from `path`) and
// finishes the book.
bool ParseTopFile(const std::string& path, const std::string_view* text, bool verbatim,
                  BookSource& book, Diagnostics& diag, const SourceOptions& options) {
  SourceParser parser(book, options, diag, verbatim);
  // A plain text's lines are about as many as its line ends.
  if (verbatim && text) {
    const size_t ends = LineFeeds(*text) + 1;
    book.lines.reserve(std::min(ends, static_cast<size_t>(kLinesMax)));
  }
  if (!parser.ParseFile(path, 0, verbatim, text)) return false;
  parser.Finish();
  return true;
}

}  // namespace

bool ParseBookSource(const std::string& path, BookSource& book, Diagnostics& diag,
                     const SourceOptions& options) {
  return ParseTopFile(path, nullptr, false, book, diag, options);
}

bool ParseBookSourceText(const std::string& path, std::string_view text, BookSource& book,
                         Diagnostics& diag, const SourceOptions& options) {
  return ParseTopFile(path, &text, false, book, diag, options);
}

bool ParsePlainText(const std::string& path, std::string_view text, BookSource& book,
                    Diagnostics& diag, const SourceOptions& options) {
  return ParseTopFile(path, &text, true, book, diag, options);
}

void WarnOfLongMenuNames(const BookSource& book, Diagnostics& diag) {
  int named = 0;
  for (const SectionStart& section : book.sections) named += section.named;
  const size_t shown = static_cast<size_t>(MenuNameShown(named));
  for (const SectionStart& section : book.sections)
    if (section.named && section.name.size() > shown)
      diag.Warn(section.place, "the menu shows " + std::to_string(shown) +
                                   " characters of a name when it has " + std::to_string(named) +
                                   " entries: this one is cut to \"" +
                                   Cp437StringToUtf8(section.name.substr(0, shown)) + "\"");
}

int MenuNameShown(int entries) {
  // Up to 32 entries stand in one or two columns of full names; more in
  // three columns of 22 characters.
  return entries > 32 ? 22 : kMenuEntryMax;
}

}  // namespace tome
