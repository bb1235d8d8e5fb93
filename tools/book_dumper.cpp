/*
 * Turns a book image back into source text, and finds that image inside the kinds of file that can
 * hold one. ReadBookFile gets the image through ReadImageOf and accepts it after DescriptorProblem
 * has checked its tables. WriteDump then writes the settings, walks the stored lines in order and
 * ends with a table of them as comments. Picture rows are gathered into blocks, while each text
 * line is compiled again on the spot to test that its markup gives the same bytes. A LineReader
 * carries the current line's kind and picture cell between the helpers, so SetLineKind must run
 * before they ask for it.
 */
#include "tools/book_dumper.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "book/book_loader.h"
#include "book/line_reader.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/utf8.h"
#include "tools/book_program.h"
#include "tools/input_file.h"
#include "tools/picture_block.h"
#include "tools/text_line.h"

namespace tome {

namespace {

// Callers that need a \x escape cut off the first two characters: 7 gives "0x07", and from that
// "07".
std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// The character a source writes for a CP437 code: its glyph, except that
// 00h and FFh, which show as blanks, are written as the characters that
// the compiler reads back as those codes.
std::string SourceGlyph(uint8_t code) {
  if (code == 0) return EncodeUtf8(std::u32string(1, kNulGlyph));
  if (code == 0xFF) return "\u00A0";
  return Cp437ToUtf8(code);
}

std::string SourceText(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += SourceGlyph(static_cast<uint8_t>(c));
  return out;
}

// A value past the table is written as "export", which also keeps the index in range.
const char* RightsName(uint8_t rights) {
  static const char* const kNames[] = {"none", "print", "export", "marked"};
  return rights < 4 ? kNames[rights] : "export";
}

// A line's bytes as they were before phrase coding, and whether it was
// stored as a literal line.
std::string DecodedBytes(LineReader& r, uint16_t n, bool& literal) {
  // The marker is looked for just when phrase coding is on; without coding that byte is ordinary
  // text. In a literal line, bytes in the phrase code range stand for themselves and are not
  // expanded.
  uint32_t pos = LineStart(r, n);
  const bool coding = r.book->PhraseCoding();
  literal = coding && r.At(pos) == kLiteralMarker;
  if (literal) ++pos;
  std::string bytes;
  for (uint8_t c; (c = r.At(pos)) != kCR; ++pos)
    if (coding && !literal && IsPhraseCode(c))
      bytes += r.book->Phrase(c);
    else
      bytes += static_cast<char>(c);
  return bytes;
}

// How many leading bytes the compiler takes as they are: "-C-" or a link
// prefix "[X" ... "]".
size_t RawPrefix(const std::string& bytes) {
  if (bytes.starts_with("-C-")) return 3;
  if (!bytes.starts_with("[X")) return 0;
  const int length = LinkPrefixLength(bytes);
  // The clamp keeps the prefix within the line, so that TextSource can start its loop there.
  return std::min<size_t>(static_cast<size_t>(length), bytes.size());
}

// A text line in markup: emphasis codes as marks (or, where marks would not
// read back, as \x escapes), markup characters escaped.
std::string TextSource(const std::string& bytes, uint8_t hiddenChar, bool marks) {
  // The prefix is written without escapes, because the compiler takes it as it stands; escaping
  // starts after it. The order of the tests below matters: a hidden character that is also a tab
  // or a markup character must come out as \h, so it is tested before them.
  const size_t prefix = RawPrefix(bytes);
  std::string out = SourceText(bytes.substr(0, prefix));
  for (size_t i = prefix; i < bytes.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (IsStyleCode(c) && marks) {
      // The on and off codes of a style share one mark, so the direction is lost here.
      // TextLineSource finds out whether the marks still read back as the same codes.
      out += c == kEmph1On || c == kEmph1Off ? '*' : c == kEmph2On || c == kEmph2Off ? '_' : '~';
    } else if (c == hiddenChar) {
      out += "\\h";
    } else if (c == kTab) {
      out += "\\t";
    } else if (c == kFormFeed) {
      out += "\\f";
    } else if (c == '*' || c == '_' || c == '~' || c == '\\' || (c == '@' && i == 0)) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 && (IsStyleCode(c) || c == 0)) {
      out += "\\x" + Hex(c).substr(2);
    } else if (c == 0xFF || (c == ' ' && i + 1 == bytes.size())) {
      out += "\\x" + Hex(c).substr(2);  // a last blank would be trimmed
    } else {
      out += Cp437ToUtf8(c);
    }
  }
  return out;
}

// The markup for a text line that compiles back to `bytes`.
std::string TextLineSource(const std::string& bytes, const BookSettings& settings) {
  // Marks are tried first, as they are easier to read, then \x escapes. Each candidate goes
  // through the compiler's own ConvertTextLine and is taken when the bytes match exactly. Errors
  // from a failed try stay in the local `diag` and do not reach the user. If neither matches, the
  // escaped form is returned as the closest one.
  for (bool marks : {true, false}) {
    const std::string source = TextSource(bytes, settings.hiddenChar, marks);
    BookLine line;
    line.form = LineForm::Text;
    std::u32string text;
    size_t bad = 0;
    if (!DecodeUtf8(source, text, bad)) continue;
    line.source = text;
    TextLineBytes back;
    Diagnostics diag;
    if (ConvertTextLine(line, settings, back, diag) && back.bytes == bytes) return source;
  }
  return TextSource(bytes, settings.hiddenChar, false);
}

std::vector<PictureCell> ReadCells(LineReader& r, uint16_t n) {
  std::vector<PictureCell> cells;
  // OpenLine gives the position of the first cell, and each ReadPictureCell moves `pos` past what
  // it read. A stored run is spread out to single cells: a count of 5 adds five equal cells.
  uint32_t pos = OpenLine(r, n);
  while (r.At(pos) != kCR) {
    ReadPictureCell(r, pos);
    cells.insert(cells.end(), r.cellCount, PictureCell{r.cellAttr, r.cellChar});
  }
  return cells;
}

// A picture row: a row that would begin with "@" (after any backslashes)
// gets one more backslash in front.
std::string RowSource(const std::vector<PictureCell>& cells, size_t length) {
  // `length` may be less than the row, for callers that drop trailing blanks. The extra backslash
  // is added whenever "@" follows nothing but backslashes, so "@x" becomes "\@x" and "\@x" becomes
  // "\\@x", which keeps the two apart when read back.
  std::string row;
  for (size_t i = 0; i < length; ++i) row += SourceGlyph(cells[i].ch);
  const size_t at = row.find_first_not_of('\\');
  if (at != std::string::npos && row[at] == '@') row.insert(0, "\\");
  return row;
}

// The character that stands for the i-th colour key of a picture.
std::string KeyCharacter(size_t i) {
  // Blank is left out because it stands for the base colour in the paint grid; "@", "*", "_", "~"
  // and the backslash are left out too. The string has 89 characters, so key 89 is the first from
  // beyond it, U+0159. With 256 attributes, one of them the base, the index stays at 254 or below.
  static const std::string kAscii =
      "#%&+=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!$^<>[]{}()|;:,.'\"/?-`";
  if (i < kAscii.size()) return std::string(1, kAscii[i]);
  return EncodeUtf8(std::u32string(1, static_cast<char32_t>(0x100 + i)));
}

// A block of coloured picture rows of one width: the keys, the rows and the
// paint grid, in the rows' most common colour as base.
void DumpColouredBlock(const std::vector<std::vector<PictureCell>>& rows, bool menu,
                       std::string& out) {
  // `rows` must hold at least one row, since the width is taken from the first.
  std::map<uint8_t, size_t> uses;
  for (const auto& row : rows)
    for (const PictureCell& cell : row) ++uses[cell.attr];
  uint8_t base = 0x07;
  size_t most = 0;
  // The strict comparison over an ordered map gives a tie to the lowest attribute, so the same
  // picture is dumped the same way each time. Rows without cells leave the base at 0x07.
  for (const auto& [attr, count] : uses)
    if (count > most) base = attr, most = count;
  std::map<uint8_t, std::string> keys;
  for (const auto& [attr, count] : uses)
    if (attr != base) {
      // The right side is evaluated before keys[attr] adds its entry, so the first key gets index
      // 0, "#".
      keys[attr] = KeyCharacter(keys.size());
      out += "@key " + keys[attr] + " " + Hex(attr) + "\n";
    }
  const size_t width = rows.front().size();
  out += menu ? "@picture-menu" : "@picture";
  out += " colour=" + Hex(base);
  // Trailing blanks are cut from the rows below, so the width has to be stated for them to come
  // back: an 80-cell row holding "AB" is written as two characters with width=80.
  if (!menu && width > 0) out += " width=" + std::to_string(width);
  out += "\n";
  std::vector<size_t> lengths;
  for (const auto& row : rows) {
    // Just blanks in the base colour are dropped. A blank in another colour shows as background
    // and must stay, so a cell past `length` never needs paint.
    size_t length = row.size();
    while (length > 0 && row[length - 1] == PictureCell{base, ' '}) --length;
    lengths.push_back(length);
    out += RowSource(row, length) + "\n";
  }
  if (!keys.empty()) {
    out += "@paint\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      std::string paint;
      size_t painted = 0;
      for (size_t k = 0; k < lengths[i]; ++k) {
        const uint8_t attr = rows[i][k].attr;
        paint += attr == base ? " " : keys[attr];
        // `painted` marks the end of the last cell that is not in the base colour, and the rest of
        // the grid row is cut. With base 0x07 and key "#", the attributes 07 1E 07 07 give " #".
        // It is measured in bytes, as a key can take more than one in UTF-8.
        if (attr != base) painted = paint.size();
      }
      out += paint.substr(0, painted) + "\n";
    }
  }
  out += "@end\n";
}

// The counts of headings and info lines are clamped to their maximum, since DescriptorProblem does
// not check them. An empty heading or info line is still written, as a bare directive, so that
// those after it keep their numbers; an empty title is left out.
void DumpSettings(const BookImage& b, std::string& out) {
  using namespace offset;
  if (!b.Title().empty()) out += "@title " + SourceText(b.Title()) + "\n";
  out += "@margin " + std::to_string(b.LeftMargin()) + "\n";
  out += "@scheme " + std::to_string(b.Byte(kSchemeNumber)) + "\n";
  out += "@colours bar=" + Hex(b.Byte(kBarColour)) + " text=" + Hex(b.Byte(kTextColour)) +
         " emph1=" + Hex(b.Byte(kEmph1Colour)) + " emph2=" + Hex(b.Byte(kEmph2Colour)) +
         " emph3=" + Hex(b.Byte(kEmph3Colour)) + "\n";
  out += "@menu-colour " + Hex(b.Byte(kMenuColour)) + "\n";
  out += "@menu-highlight " + Hex(b.Byte(kMenuHighlight)) + "\n";
  out += "@decoration " + std::to_string(b.Byte(kDecorationLevel)) + "\n";
  auto optional = [](const std::string& text) { return text.empty() ? "" : " " + text; };
  for (int i = 1; i <= std::min<int>(b.Byte(kHeadingCount), kHeadingsMax); ++i)
    out += "@heading" + optional(SourceText(b.String(Heading(i), kHeadingMax))) + "\n";
  for (int i = 1; i <= std::min<int>(b.Byte(kInfoCount), kInfoLinesMax); ++i)
    out += "@info" + optional(SourceText(b.String(InfoLine(i), kInfoLineMax))) + "\n";
  out += std::string("@rights ") + RightsName(b.Byte(kOutputRights)) + "\n";
  out += "@marked-max " + std::to_string(b.Word(kMarkedMaxLines)) + "\n";
  out += "@hidden-char \\x" + Hex(b.HiddenChar()).substr(2) + "\n";
  out += std::string("@phrases ") + (b.PhraseCoding() ? "on" : "off") + "\n";
}

// These go out as comments for the reader. They do not fix the coding, because the compiler
// chooses its phrases again from the text.
void DumpPhrases(const BookImage& b, std::string& out) {
  out += "@# The phrases chosen for the text (code: characters)\n";
  for (int code = 127; code <= 254; ++code)
    out += "@#   " + std::to_string(code) + ": \"" +
           SourceText(std::string(b.Phrase(static_cast<uint8_t>(code)))) + "\"\n";
}

// What a line read last is, as the table at the end names it.
std::string LineKind(const LineReader& r, const std::string& bytes, bool literal, bool menu) {
  // The flags in `r` must belong to the same line as `bytes`, which is empty for a picture. "-C-"
  // is tested before links because RawPrefix is above 0 for both.
  std::string kind = menu ? "menu-" : "";
  if (r.escPicture) return kind + "picture";
  if (r.nulPicture) return kind + "plain-picture";
  if (literal) kind += "literal ";
  if (bytes.starts_with("-C-")) return kind + "screen-only";
  if (RawPrefix(bytes) > 0) return kind + "link";
  return kind + "text";
}

std::string Number(int n) {
  return std::to_string(n);
}

}  // namespace

// Returns the first broken rule, or an empty string when there is none. The counts come first
// because the loops after them use `last` and `split` as bounds.
std::string DescriptorProblem(const BookImage& b) {
  using namespace offset;
  const int count = b.LineCount();
  const int last = b.Word(kLastStoredLine);
  const int split = b.SplitLine();
  if (count < 1 || count > kLinesMax)
    return "lineOffsets entry 0 (the number of text lines) is " + Number(count) +
           ", not 1 to 16800";
  if (last < count || last > kLinesMax)
    return "lastStoredLine is " + Number(last) + ", not " + Number(count) + " to 16800";
  if (split < 1 || split > last)
    return "splitLine is " + Number(split) + ", not 1 to " + Number(last);
  uint32_t expected = 0;
  for (int n = 1; n <= last; ++n) {
    const bool blockStart = n == 1 || n == split + 1;
    if (blockStart) expected = 0;
    const uint32_t start = b.LineOffset(n);
    if (start != expected)
      return "lineOffsets entry " + Number(n) + " is " + Number(static_cast<int>(start)) +
             ", not " + Number(static_cast<int>(expected)) +
             (blockStart ? " (the start of its block)" : " (right after line " + Number(n - 1) + ")");
    const uint8_t* block = n <= split ? b.blockA() : b.blockB();
    uint32_t end = start;
    while (end < kBlockSize && block[end] != kCR) ++end;
    // A line that begins right at the end of the block lands here as well, since the loop above
    // then reads nothing.
    if (end == kBlockSize)
      return "line " + Number(n) + " (lineOffsets entry " + Number(n) +
             ") does not end inside its text block";
    expected = end + 1;
  }
  const int sections = b.SectionCount();
  if (sections > kSectionsMax) return "sectionCount is " + Number(sections) + ", above 140";
  // Section starts must rise strictly and lie on text lines, not on the menu-picture lines after
  // `count`. A book without sections passes.
  for (int i = 1; i <= sections; ++i) {
    const int first = b.SectionFirst(i);
    const int before = i == 1 ? 0 : b.SectionFirst(i - 1);
    if (first < 1 || first > count || first <= before)
      return "sectionStarts entry " + Number(i) + " is " + Number(first) +
             ", not a line after the previous section start within 1 to " + Number(count);
  }
  return "";
}

namespace {

// Tries the forms from the cheapest to the dearest: a file of exactly the image's size, an
// appended book with a trailer, then a search through the whole program. `what` is set on success
// and `error` on failure.
bool ReadImageOf(const std::string& path, BookImage& image, std::string& what,
                 std::string& error) {
  if (const std::string problem = InputProblem(path); !problem.empty()) {
    error = path + " " + problem;
    return false;
  }
  const auto size = FileSize(path);
  if (!size) {
    error = "cannot read " + path;
    return false;
  }
  // The size alone decides here; whether the contents make sense is left to DescriptorProblem in
  // ReadBookFile.
  if (*size == kImageSize) {
    const auto bytes = ReadFileRange(path, 0, kImageSize);
    if (!bytes) {
      error = "cannot read " + path;
      return false;
    }
    std::copy(bytes->begin(), bytes->end(), image.bytes.begin());
    what = "book image";
    return true;
  }
  switch (ReadAppendedBook(path, image)) {
    case LoadResult::Appended:
      what = "book executable (" + std::to_string(*size - kImageSize - kTrailerSize) +
             " bytes of viewer, the image, the trailer)";
      return true;
    case LoadResult::Damaged:
      error = path + ": the appended book is damaged (wrong length or CRC)";
      return false;
    case LoadResult::Unreadable:
      error = "cannot read " + path;
      return false;
    // No appended book was found, which is not yet an error: the image may be linked into the
    // program.
    case LoadResult::BuiltIn:
      break;
  }
  // A program that holds its book in place of the built-in one.
  constexpr size_t kProgramBytesMax = 256u << 20;
  std::string program, problem;
  // A failed read counts as no linked image and ends in the same message as a file without one.
  const std::optional<LinkedImage> linked =
      ReadInputFile(path, kProgramBytesMax, program, problem)
          ? FindLinkedImage({reinterpret_cast<const uint8_t*>(program.data()), program.size()})
          : std::nullopt;
  if (!linked) {
    error = path + " is neither a book image nor a book executable";
    return false;
  }
  std::copy_n(program.begin() + linked->offset, kImageSize, image.bytes.begin());
  what = linked->bound ? "book executable (the book in the viewer's read-only data)"
                       : "tome viewer (its built-in book)";
  return true;
}

}  // namespace

// The image is filled before its descriptor is checked, so after a false return `image` may
// already hold the rejected book.
bool ReadBookFile(const std::string& path, BookImage& image, std::string& what,
                  std::string& error) {
  if (!ReadImageOf(path, image, what, error)) return false;
  if (const std::string problem = DescriptorProblem(image); !problem.empty()) {
    error = path + ": the book's descriptor breaks the rules of the image: " + problem;
    return false;
  }
  return true;
}

std::string DumpBook(const BookImage& b, const std::string& heading) {
  std::string whole;
  WriteDump(b, heading, [&](std::string_view piece) { whole += piece; });
  return whole;
}

// Text is handed to `write` in pieces, so the source of a large book is not held in memory at
// once; the line table is, because it goes last. A piece can exceed 16,384 bytes, since the size
// is tested between lines.
void WriteDump(const BookImage& b, const std::string& heading,
               const std::function<void(std::string_view)>& write) {
  constexpr size_t kPieceBytes = 16384;
  std::string out;
  if (!heading.empty()) {
    std::string safe;
    // A line break in the heading would end the comment and let the rest be read as source.
    for (char c : heading) safe += static_cast<unsigned char>(c) < 32 ? '?' : c;
    out += "@# " + safe + "\n";
  }
  out += "@# Written by tomebind --dump: compiles back to the same book.\n";
  DumpSettings(b, out);
  if (b.PhraseCoding()) DumpPhrases(b, out);

  BookSettings settings;
  settings.hiddenChar = b.HiddenChar();
  const int count = b.LineCount();
  // The clamp keeps the walk from `count` up to the line table's limit even for an image that did
  // not pass DescriptorProblem.
  const int last = std::min<int>(std::max<int>(b.Word(offset::kLastStoredLine), count), kLinesMax);
  LineReader r;
  SetBook(r, b);
  r.lineCount = static_cast<uint16_t>(last);  // menu-picture lines are read like the others
  const int sections = std::min<int>(b.SectionCount(), kSectionsMax);
  const int named = std::min<int>(b.MenuCount(), sections);
  int section = 1;
  std::string table;
  std::vector<std::vector<PictureCell>> group;  // coloured rows waiting for their block
  bool plainOpen = false;
  // At most one kind of block is open at a time: coloured rows wait in `group` until their colours
  // can be counted, while plain rows are already in `out` and need just their "@end".
  auto closeGroups = [&](bool menu) {
    if (!group.empty()) DumpColouredBlock(group, menu, out);
    group.clear();
    if (plainOpen) out += "@end\n";
    plainOpen = false;
  };

  for (int n = 1; n <= last; ++n) {
    const uint16_t line = static_cast<uint16_t>(n);
    const bool menu = n > count;
    // The text's last picture is closed before the menu picture begins, so that `group` never
    // mixes the two and `menu` holds for all its rows.
    if (n == count + 1) closeGroups(false);
    // A block still open is closed first, or the directive would land among its rows. Sections
    // beyond the number of menu entries get no name.
    while (!menu && section <= sections && b.SectionFirst(section) <= n) {
      closeGroups(false);
      out += "@section";
      if (section <= named) out += " " + SourceText(b.MenuEntryText(section));
      out += "\n";
      ++section;
    }
    const uint32_t start = LineStart(r, line);
    uint32_t end = start;
    while (r.At(end) != kCR) ++end;
    // The first stored byte decides the kind. This sets the flags that the branches below and
    // LineKind rely on.
    SetLineKind(r, r.At(start));
    bool literal = false;
    std::string bytes;
    if (r.isPicture) {
      std::vector<PictureCell> cells = ReadCells(r, line);
      if (r.escPicture) {
        // A coloured block has one width, so an 80-cell row followed by a 100-cell row starts a
        // second block.
        if (plainOpen || (!group.empty() && group.front().size() != cells.size()))
          closeGroups(menu);
        group.push_back(std::move(cells));
      } else {
        if (!group.empty()) closeGroups(menu);
        if (!plainOpen) out += "@picture\n";
        plainOpen = true;
        // Plain rows are written at full length, as no width is stated for them.
        out += RowSource(cells, cells.size()) + "\n";
      }
    } else {
      closeGroups(false);
      bytes = DecodedBytes(r, line, literal);
      out += TextLineSource(bytes, settings) + "\n";
    }
    char head[48];
    // The length leaves out the carriage return.
    std::snprintf(head, sizeof head, "@# %5d %c %5u %4u  ", n, n <= b.SplitLine() ? 'A' : 'B',
                  start, end - start);
    table += head + LineKind(r, bytes, literal, menu) + "\n";
    if (out.size() >= kPieceBytes) {
      write(out);
      out.clear();
    }
  }
  // A picture on the last line has nothing after it to close it. It belongs to the menu exactly
  // when there are lines after `count`.
  closeGroups(last > count);
  out += "@# Lines: number, block, offset, stored bytes, kind\n" + table;
  write(out);
}

}  // namespace tome
