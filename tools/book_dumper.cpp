#include "tools/book_dumper.h"

#include <algorithm>
#include <cstdio>

#include "book/book_loader.h"
#include "book/line_reader.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "tools/book_program.h"
#include "tools/source_reader.h"

namespace tome {

namespace {

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string Quoted(const std::string& cp437) {
  std::string text = "\"";
  text.append(Cp437StringToUtf8(cp437)).append("\"");
  return text;
}

// One line of a field: its name padded to 20 columns, then its value.
void Field(std::string& out, const std::string& name, const std::string& value) {
  out += "  " + name;
  out.append(name.size() < 20 ? 20 - name.size() : 1, ' ');
  out += value + "\n";
}

const char* RightsName(uint8_t rights) {
  switch (rights) {
    case 0:
      return "none";
    case 1:
      return "print";
    case 2:
      return "export";
    case 3:
      return "marked";
    default:
      return "?";
  }
}

// A text line as its source would write it: emphasis codes as marks, the
// marks themselves and the backslash escaped, the hidden character and form
// feed as escapes.
std::string ShownText(const std::string& text, uint8_t hiddenChar) {
  std::string out;
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c == kEmph1On || c == kEmph1Off) {
      out += '*';
    } else if (c == kEmph2On || c == kEmph2Off) {
      out += '_';
    } else if (c == kEmph3On || c == kEmph3Off) {
      out += '~';
    } else if (c == hiddenChar) {
      out += "\\h";
    } else if (c == kFormFeed) {
      out += "\\f";
    } else if (c == '*' || c == '_' || c == '~' || c == '\\') {
      out += '\\';
      out += ch;
    } else {
      out += Cp437ToUtf8(c);
    }
  }
  return out;
}

// What the line read last is, as the dump names it.
std::string LineKind(const LineReader& r, const std::string& text, bool menuPicture) {
  std::string kind = menuPicture ? "menu-" : "";
  if (r.escPicture) return kind + "picture";
  if (r.nulPicture) return kind + "plain-picture";
  if (r.literalLine) kind += "literal ";
  if (text.starts_with("-C-")) return kind + "screen-only";
  if (LinkPrefixLength(text) > 0) return kind + "link";
  return kind + "text";
}

void DumpDescriptor(const BookImage& b, std::string& out) {
  using namespace offset;
  out += "Descriptor\n";
  Field(out, "format", std::to_string(b.Byte(0)));
  Field(out, "leftMargin", std::to_string(b.LeftMargin()));
  Field(out, "schemeNumber", std::to_string(b.Byte(kSchemeNumber)));
  Field(out, "barColour", Hex(b.Byte(kBarColour)));
  Field(out, "textColour", Hex(b.Byte(kTextColour)));
  Field(out, "emph1Colour", Hex(b.Byte(kEmph1Colour)));
  Field(out, "emph2Colour", Hex(b.Byte(kEmph2Colour)));
  Field(out, "emph3Colour", Hex(b.Byte(kEmph3Colour)));
  Field(out, "menuColour", Hex(b.Byte(kMenuColour)));
  Field(out, "menuHighlight", Hex(b.Byte(kMenuHighlight)));
  Field(out, "title", Quoted(b.Title()));
  const int headings = std::min<int>(b.Byte(kHeadingCount), kHeadingsMax);
  Field(out, "headingCount", std::to_string(b.Byte(kHeadingCount)));
  for (int i = 1; i <= headings; ++i)
    Field(out, "heading " + std::to_string(i), Quoted(b.String(Heading(i), kHeadingMax)));
  Field(out, "decorationLevel", std::to_string(b.Byte(kDecorationLevel)));
  const int entries = std::min<int>(b.MenuCount(), kMenuEntriesMax);
  Field(out, "menuCount", std::to_string(b.MenuCount()));
  for (int i = 1; i <= entries; ++i)
    Field(out, "menu entry " + std::to_string(i), Quoted(b.MenuEntryText(i)));
  Field(out, "splitLine", std::to_string(b.SplitLine()));
  Field(out, "lastStoredLine", std::to_string(b.Word(kLastStoredLine)));
  Field(out, "lineCount", std::to_string(b.LineCount()));
  const int sections = std::min<int>(b.SectionCount(), kSectionsMax);
  Field(out, "sectionCount", std::to_string(b.SectionCount()));
  for (int i = 1; i <= sections; ++i)
    Field(out, "section " + std::to_string(i), "line " + std::to_string(b.SectionFirst(i)));
  Field(out, "phraseCoding", std::to_string(b.Byte(kPhraseCoding)));
  const int infos = std::min<int>(b.Byte(kInfoCount), kInfoLinesMax);
  Field(out, "infoCount", std::to_string(b.Byte(kInfoCount)));
  for (int i = 1; i <= infos; ++i)
    Field(out, "info " + std::to_string(i), Quoted(b.String(InfoLine(i), kInfoLineMax)));
  Field(out, "outputRights",
        std::to_string(b.Byte(kOutputRights)) + " (" + RightsName(b.Byte(kOutputRights)) + ")");
  Field(out, "hiddenChar",
        std::to_string(b.HiddenChar()) + " (" + Cp437ToUtf8(b.HiddenChar()) + ")");
  Field(out, "pictureMenu", std::to_string(b.Byte(kPictureMenu)));
  Field(out, "pictureLines", std::to_string(b.Byte(kPictureLines)));
  Field(out, "markedMaxLines", std::to_string(b.Word(kMarkedMaxLines)));
}

void DumpPhrases(const BookImage& b, std::string& out) {
  out += "Phrases\n";
  for (int code = 127; code <= 254; ++code)
    Field(out, std::to_string(code), Quoted(std::string(b.Phrase(static_cast<uint8_t>(code)))));
}

void DumpLines(const BookImage& b, std::string& out) {
  out += "Lines (number, block, offset, stored bytes, kind, text)\n";
  const int count = b.LineCount();
  const int last = std::min<int>(std::max<int>(b.Word(offset::kLastStoredLine), count), kLinesMax);
  LineReader r;
  r.book = &b;
  r.lineCount = static_cast<uint16_t>(last);  // menu-picture lines are read like the others
  for (int n = 1; n <= last; ++n) {
    const uint32_t start = LineStart(r, static_cast<uint16_t>(n));
    uint32_t end = start;
    while (r.At(end) != kCR) ++end;
    const std::string text = ExtractLine(r, static_cast<uint16_t>(n), true);
    char head[48];
    std::snprintf(head, sizeof head, "  %5d %c %5u %4u  ", n, n <= b.SplitLine() ? 'A' : 'B', start,
                  end - start);
    std::string kind = LineKind(r, text, n > count);
    kind.append(kind.size() < 20 ? 20 - kind.size() : 1, ' ');
    const std::string shown =
        r.isPicture ? Cp437StringToUtf8(text) : ShownText(text, b.HiddenChar());
    out += head + kind + "|" + shown + "|\n";
  }
}

}  // namespace

bool ReadBookFile(const std::string& path, BookImage& image, std::string& what,
                  std::string& error) {
  const auto size = FileSize(path);
  if (!size) {
    error = "cannot read " + path;
    return false;
  }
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
    case LoadResult::BuiltIn:
      break;
  }
  std::string program;
  const std::optional<LinkedImage> linked =
      ReadWholeFile(path, program)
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

std::string DumpBook(const BookImage& image) {
  std::string out;
  DumpDescriptor(image, out);
  if (image.PhraseCoding()) DumpPhrases(image, out);
  DumpLines(image, out);
  return out;
}

}  // namespace tome
