// Sources the compiler refuses: each gives a message naming the place and
// the rule, and no file is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/tools/tool_test_support.h"
#include "tools/book_output.h"

namespace tome {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

std::string Numbered(const std::string& before, int times, const std::string& after) {
  std::string out;
  for (int i = 1; i <= times; ++i) out += before + std::to_string(i) + after;
  return out;
}

// A broken source with what its message must say. The source reaches the disk byte for byte, so
// control characters and invalid UTF-8 arrive at the compiler just as the table spells them.
struct Refusal {
  const char* name;
  std::string source;
  std::string place;    // ":line:column" after the file name; empty for the whole book
  std::string message;  // a part of the message
};

// A case for a length limit, such as title, goes one past it and expects the column of the first
// character too many: "@title " fills columns 1 to 7, so the 31st t is at 7 + 31 = 38. Columns
// count characters, not widths: 31 tabs count 248 and the 32nd makes 256, so the place is column
// 32 although the whole line counts 257. Some places, such as ":642", have a line but no column. A
// line or character added to a source moves its place too.
const std::vector<Refusal> kRefusals = {
    {"title", "@title " + std::string(31, 't') + "\nx\n", ":1:38", "longer than 30 characters (it has 31)"},
    {"heading", "@heading " + std::string(41, 'h') + "\nx\n", ":1:50", "longer than 40"},
    {"headings", Repeat("@heading H\n", 4) + "x\n", ":4:1", "at most 3 headings"},
    {"entry", "@section " + std::string(41, 'e') + "\nx\n", ":1:50", "longer than 40"},
    {"entries", Numbered("@section S", 57, "\nx\n"), ":113:1", "at most 56 menu entries"},
    {"sections", Repeat("@section\nx\n", 141), ":281:1", "at most 140 sections"},
    {"infos", Repeat("@info I\n", 11) + "x\n", ":11:1", "at most 10 information lines"},
    {"info", "@info " + std::string(59, 'i') + "\nx\n", ":1:65", "longer than 58"},
    {"long line", std::string(256, 'a') + "\n", ":1:256", "longer than 255 characters: it counts 256"},
    {"tabs", std::string(32, '\t') + "a\n", ":1:32", "it counts 257 (each character counts 1, a tab 8"},
    {"emphasis counts", "*" + std::string(254, 'e') + "*\n", ":1:256", "each emphasis mark"},
    {"lines", Repeat("a\n", 16801), ":16801", "more than 16,800 lines"},
    {"blocks", "@phrases off\n" + Repeat(std::string(200, 'b') + "\n", 700), ":642", "too large"},
    {"nested", "*a _b_ a*\n", ":1:4", "can't nest"},
    {"escape", "C:\\TOME\n", ":1:3", "unknown escape \\T"},
    {"hex escape", "\\xZZ\n", ":1:1", "two hexadecimal digits"},
    {"no cp437", "\u201cquoted\u201d\n", ":1:1", "\u201c (U+201C) and \u201d (U+201D) have no CP437 form; write \" for \u201c and \" for \u201d"},
    {"no cp437 at all", "\u4e2d\n", ":1:1", "\u4e2d (U+4E2D) has no CP437 form"},
    {"utf-8", "ab\xFF\n", ":1:3", "invalid UTF-8"},
    {"control", "a\x07\n", ":1:2", "control character U+0007"},
    {"style glyph", "I \u2665 it\n", ":1:3", "\u2665 (U+2665) can't stand in a text line: its code, 3, is an emphasis code"},
    {"hidden glyph", "a \u263b\n", ":1:3", "hidden character"},
    {"empty section", "@section A\n@section B\nx\n", ":1:1", "the section has no lines"},
    {"last section", "x\n@section A\n", ":2:1", "the section has no lines"},
    {"unnamed first", "@section\nx\n@section B\ny\n", ":3:1", "can't follow one without"},
    {"link program", "[X:]text\n", ":1:4", "must follow the ':'"},
    {"link option", "[X -Q:p]t\n", ":1:4", "unknown link option"},
    {"link options", "[X -P -S -P:p]t\n", ":1:10", "at most two options"},
    {"link colon", "[Xprog]t\n", ":1:3", "needs ':'"},
    {"link close", "[X:prog\n", ":1:3", "no closing ]"},
    {"link params", "[X:p " + std::string(81, 'a') + "]t\n", ":1:6", "80 characters"},
    {"made link", "\\x5BX\n", ":1:1", "would read as a link"},
    {"picture start", "\u2190 arrow\n", ":1:1", "can't begin with \u2190 (U+2190): its code, 27, marks a picture line"},
    {"picture start escape", "\\x00 nul\n", ":1:1", "can't begin with \\x00: its code, 0"},
    {"directive", "@titel X\nx\n", ":1:1", "unknown directive @titel "},
    {"long directive", "@" + std::string(5000, 'd') + "\nx\n", ":1:1", "@" + std::string(40, 'd') + "... ("},
    {"twice", "@title A\n@title B\nx\n", ":2:1", "given twice"},
    {"picture end", "x\n@picture\nab\n", ":2:1", "without @end"},
    {"verbatim end", "@verbatim\nab\n", ":1:1", "without @end"},
    {"paint key", "@picture\nab\n@paint\nq\n@end\n", ":4:1", "no @key defines"},
    {"picture tab", "@picture\na\tb\n@end\n", ":2:2", "tab in a picture row"},
    {"picture width", "@picture width=2\nabc\n@end\n", ":2:3", "wider than width=2"},
    {"picture row", "@picture\n" + std::string(256, 'p') + "\n@end\n", ":2:256", "at most 255 columns"},
    {"stray end", "x\n@end\n", ":2:1", "outside a picture"},
    {"margin", "@margin 81\nx\n", ":1:9", "from 0 to 80"},
    {"scheme", "@scheme 19\nx\n", ":1:9", "from 0 to 18"},
    {"decoration", "@decoration 51\nx\n", ":1:13", "from 0 to 50"},
    {"rights", "@rights all\nx\n", ":1:9", "none|print|export|marked"},
    {"colour", "@menu-colour pink/blue\nx\n", ":1:14", "pink before or after the / is no colour name; the names are black, blue"},
    {"colour form", "@menu-colour purple\nx\n", ":1:14", "not a colour: purple (write foreground/background, as in yellow/blue, or an attribute number such as 0x1E; the names are black, blue,"},
    {"colours", "@colours title=red/blue\nx\n", ":1:10", "bar=, text="},
    {"hidden char", "@hidden-char \\x09\nx\n", ":1:14", "@hidden-char needs"},
    {"hidden phrase", "@hidden-char \\xC8\nx\n", ":1:14", "127 to 254"},
    {"menu rows", "@section A\na\n@section B\nb\n@picture-menu\n" + Repeat("m\n", 51) + "@end\n",
     ":5:1", "at most 50 rows"},
    {"menu width", "x\n@picture-menu\n" + std::string(81, 'm') + "\n@end\n", ":3:81",
     "at most 80 columns"},
    {"menu twice", "x\n@picture-menu\nm\n@end\n@picture-menu\nm\n@end\n", ":5:1",
     "@picture-menu given twice"},
    {"no text", "@title Empty\n\n", "", "the book has no text"},
    {"self include", "@include book.tome\nx\n", ":1:1", "includes itself"},
    {"missing include", "@include nope.tome\nx\n", ":1:10", "nope.tome: it does not exist"},
    {"include directory", "@include .\nx\n", ":1:10", "it is a directory"},
    {"missing art", "@import-ans nope.ans\n", ":1:13", "nope.ans does not exist"},
    {"art directory", "@import-ans .\nx\n", ":1:13", "is a directory"},
    {"art device", "@import-bin /dev/zero\nx\n", ":1:13", "/dev/zero is not a regular file"},
};

// The checks are EXPECTs, so one failing case doesn't keep the later ones from running; the trace
// tells which case a failure belongs to.
TEST(RefusalTest, EachBrokenRuleIsNamedAndNothingIsWritten) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    // A fresh directory for each case keeps one case's files out of the next one's listing, and
    // makes sure that nope.tome and nope.ans don't exist.
    ScratchDir dir;
    // The name is fixed by the table: the "self include" case includes book.tome, which must be
    // this very file.
    const std::string source = dir.Write("book.tome", r.source);
    // Path only joins names and creates nothing, so out.img can appear in the directory only if
    // WriteBook makes it.
    BookOutput request{source, dir.Path("out.img"), true, "", {}, {}};
    std::string message;
    EXPECT_FALSE(WriteBook(request, message));
    // An error about the whole book has no place and starts with the program's name instead. The
    // closing ": " matters: without it an expected ":1:3" would also accept ":1:38", and ":642"
    // would accept any column after it.
    const std::string prefix = r.place.empty() ? "tomebind: " : source + r.place + ": ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
    EXPECT_NE(message.find(r.message), std::string::npos) << message;
    // The exact listing rules out a leftover temporary file as well as out.img.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"book.tome"});
  }
}

// The source here is a plain one-line book; what fails is reading the viewer, at a moment when the
// output path already holds a file.
TEST(RefusalTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  ScratchDir dir;
  dir.Write("out", "old");
  const std::string source = dir.Write("book.tome", "x\n");
  // This name is never written to the directory, so there is no viewer to read.
  BookOutput request{source, dir.Path("out"), false, dir.Path("no-such-viewer"), {}, {}};
  std::string message;
  EXPECT_FALSE(WriteBook(request, message));
  EXPECT_NE(message.find("cannot read the viewer"), std::string::npos) << message;
  std::vector<std::string> files = dir.Files();
  // A directory is listed in no particular order, so two names must be sorted before they are
  // compared.
  std::sort(files.begin(), files.end());
  // The parentheses keep the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ(files, (std::vector<std::string>{"book.tome", "out"}));
}

}  // namespace
}  // namespace tome
