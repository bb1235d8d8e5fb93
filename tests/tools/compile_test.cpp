// The compiler end to end: what a source's lines read back as, the
// descriptor fields it writes and the division of the lines between blocks.
#include <gtest/gtest.h>

#include <random>

#include "book/line_reader.h"
#include "tests/tools/tool_test_support.h"
#include "tools/document_compiler.h"

namespace tome {
namespace {

// Takes codes as numbers because a hex escape in a string literal runs on into letters that are
// hex digits: "\x06bold" would read as 0x6B followed by "old", while Bytes({6}) + "bold" keeps the
// 6 and the b apart.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s += static_cast<char>(c);
  return s;
}

TEST(CompileTest, EveryKindOfTextLineReadsBackAsWritten) {
  ScratchDir dir;
  const Compiled book = CompileText(
      "@title Kinds\n"
      "\n"
      "plain words\n"
      "*bold* _italic_ ~under~\n"
      "\tTab and caf\u00e9 \u2554\u2550\u2557 \u2591\n"
      "esc \\* \\_ \\~ \\\\ \\@ \\xFE\n"
      "\\@start\n"
      "-C-screen *only*\n"
      "[X -P:prog some args]shown *text*\n"
      "\\hprint break\\fff\n"
      "@verbatim\n"
      "  *as* _is_ \\ @title\n"
      "@end\n"
      "@page\n"
      "\u263a smile first\n",
      dir);
  ASSERT_TRUE(book.ok) << book.message;
  // One entry for each stored line. The codes 6/5, 16/17 and 3/4 open and close the three kinds of
  // emphasis, the tab at column 0 becomes eight blanks, \h gives 2, \f gives 12, and @page becomes
  // a line holding just a 12. Verbatim text keeps its signs and its @title.
  const std::vector<std::string> expected = {
      "plain words",
      Bytes({6}) + "bold" + Bytes({5, ' ', 16}) + "italic" + Bytes({17, ' ', 3}) + "under" +
          Bytes({4}),
      std::string(8, ' ') + "Tab and caf\x82 \xC9\xCD\xBB \xB0",
      "esc * _ ~ \\ @ \xFE",
      "@start",
      "-C-screen " + Bytes({6}) + "only" + Bytes({5}),
      "[X -P:prog some args]shown " + Bytes({6}) + "text" + Bytes({5}),
      Bytes({2}) + "print break" + Bytes({12}) + "ff",
      "  *as* _is_ \\ @title",
      Bytes({12}),
      Bytes({1}) + " smile first",
  };
  EXPECT_EQ(ExtractAll(*book.image, true), expected);
  // The leading blank line among the settings is not part of the book.
  EXPECT_EQ(book.image->LineCount(), expected.size());
}

// Prose of `lines` lines from a small vocabulary, some with accented words
// and emphasis, deterministic.
std::string Prose(int lines, bool withSettings, bool phrases) {
  // The draw below uses % 21, the number of words here; a change to the list has to change that
  // number too.
  static const char* words[] = {"the",   "viewer",  "shows",    "a",     "book",      "of",
                                "lines", "and",     "pictures", "will",  "be",        "there",
                                "when",  "reader",  "turns",    "pages", "caf\u00e9", "*bold*",
                                "_it_",  "section", "menu"};
  // The fixed seed gives the same draws on each call, and neither flag takes a draw. Two calls
  // with the same line count therefore differ only in their settings lines, which lets a test
  // compare their books line by line.
  std::mt19937 rng(7);
  std::string source = withSettings ? "@title Prose\n" : "";
  source += phrases ? "" : "@phrases off\n";
  for (int i = 0; i < lines; ++i) {
    if (i % 100 == 0) source += "@section Part " + std::to_string(i / 100 + 1) + "\n";
    // Gives 1 to 14 words, so no line of the prose is blank.
    const int count = 1 + rng() % 14;
    std::string line;
    for (int w = 0; w < count; ++w) line += std::string(w ? " " : "") + words[rng() % 21];
    source += line + "\n";
  }
  return source;
}

// Compiles the same prose with and without phrase coding. The decoded lines must agree, then the
// stored bytes are compared line by line, with the plain book as the measure for the coded one.
TEST(CompileTest, PhraseCodingKeepsEveryLineAndNeverLengthensOne) {
  ScratchDir dir;
  const Compiled coded = CompileText(Prose(3000, true, true), dir);
  const Compiled plain = CompileText(Prose(3000, true, false), dir);
  ASSERT_TRUE(coded.ok) << coded.message;
  ASSERT_TRUE(plain.ok) << plain.message;
  EXPECT_EQ(ExtractAll(*coded.image, true), ExtractAll(*plain.image, true));
  EXPECT_EQ(coded.image->Byte(offset::kPhraseCoding), 1);
  EXPECT_EQ(plain.image->Byte(offset::kPhraseCoding), 0);

  // Counts lines stored without the literal marker whose plain form holds 0x82, the CP437 code of
  // the accented e. Without this count the test would still pass if accented lines were all stored
  // literally.
  int codedAccents = 0;
  for (int n = 1; n <= coded.image->LineCount(); ++n) {
    const std::string c = StoredLine(*coded.image, n), p = StoredLine(*plain.image, n);
    // A line with the marker is the plain line with one byte in front, so it is checked for
    // content and left out of the length comparison.
    if (!c.empty() && c[0] == kLiteralMarker) {
      EXPECT_EQ(c.substr(1), p) << "line " << n;  // the marker and the bytes as they are
    } else {
      EXPECT_LE(c.size(), p.size()) << "line " << n;
      codedAccents += p.find('\x82') != std::string::npos;
    }
  }
  // The "caf\x82" lines are coded too: phrases may hold CP437 letters.
  EXPECT_GT(codedAccents, 0);
  // The whole text must shrink by more than a quarter: 100000 plain bytes, for example, would have
  // to come out below 75000.
  EXPECT_LT(coded.stats.storedTextBytes, plain.stats.storedTextBytes * 3 / 4);
}

// Sets nearly each field to something recognisable, then reads the descriptor back by offset. The
// three sections differ on purpose: two have names and the last has none, which separates the menu
// count from the section count.
TEST(CompileTest, DescriptorHoldsTheSettings) {
  ScratchDir dir;
  const Compiled book = CompileText(
      "@title My Book\n"
      "@margin 3\n"
      "@colours bar=yellow/blue text=0x17 emph1=white/red\n"
      "@menu-colour light-grey/black\n"
      "@menu-highlight 0x4F\n"
      "@decoration 24\n"
      "@heading One\n"
      "@heading Two\n"
      "@info First info\n"
      "@info\n"
      "@rights marked\n"
      "@marked-max 40\n"
      "@hidden-char \\x1F\n"
      "@section Start\n"
      "line 1\n"
      "@section Middle\n"
      "line 2\n"
      "line 3\n"
      "@section\n"
      "line 4\n",
      dir);
  ASSERT_TRUE(book.ok) << book.message;
  const BookImage& b = *book.image;
  EXPECT_EQ(b.Byte(0), 2);
  EXPECT_EQ(b.LeftMargin(), 3);
  EXPECT_EQ(b.Byte(offset::kSchemeNumber), 1);  // own colours given: scheme 1
  // A colour pair is text/background, with the background in the high four bits: yellow is 14 and
  // blue is 1, so yellow/blue is 0x1E. White/red gives 0x4F the same way, and a value written as
  // 0x17 is stored unchanged.
  EXPECT_EQ(b.Byte(offset::kBarColour), 0x1E);
  EXPECT_EQ(b.Byte(offset::kTextColour), 0x17);
  EXPECT_EQ(b.Byte(offset::kEmph1Colour), 0x4F);
  EXPECT_EQ(b.Byte(offset::kEmph2Colour), 0x0A);  // default kept
  EXPECT_EQ(b.Byte(offset::kMenuColour), 0x07);
  EXPECT_EQ(b.Byte(offset::kMenuHighlight), 0x4F);
  EXPECT_EQ(b.Byte(offset::kDecorationLevel), 24);
  EXPECT_EQ(b.Title(), "My Book");
  EXPECT_EQ(b.Byte(offset::kHeadingCount), 2);
  EXPECT_EQ(b.String(offset::Heading(2), kHeadingMax), "Two");
  // The nameless third section counts as a section but gets no menu entry, hence 2 here and 3
  // below.
  EXPECT_EQ(b.MenuCount(), 2);
  EXPECT_EQ(b.MenuEntryText(2), "Middle");
  EXPECT_EQ(b.SectionCount(), 3);
  EXPECT_EQ(b.SectionFirst(1), 1);
  EXPECT_EQ(b.SectionFirst(2), 2);
  EXPECT_EQ(b.SectionFirst(3), 4);
  // An @info without text still counts and is stored as an empty line.
  EXPECT_EQ(b.Byte(offset::kInfoCount), 2);
  EXPECT_EQ(b.String(offset::InfoLine(1), kInfoLineMax), "First info");
  EXPECT_EQ(b.String(offset::InfoLine(2), kInfoLineMax), "");
  EXPECT_EQ(b.Byte(offset::kOutputRights), 3);
  EXPECT_EQ(b.Word(offset::kMarkedMaxLines), 40);
  EXPECT_EQ(b.HiddenChar(), 0x1F);
  EXPECT_EQ(b.Byte(offset::kPictureMenu), 0);
  EXPECT_EQ(b.Byte(offset::kPictureLines), 0);
  EXPECT_EQ(b.LineCount(), 4);
  // With all four lines in block A, the split line, which is the last one in that block, equals
  // the line count.
  EXPECT_EQ(b.SplitLine(), 4);
  EXPECT_EQ(b.Word(offset::kLastStoredLine), 4);

  // Reserved words are 0; unused slots and string tails hold the filler.
  for (uint32_t at = 2467; at < 2477; ++at) EXPECT_EQ(b.Byte(at), 0) << at;
  EXPECT_EQ(b.Word(36958), 0);
  // Each of these slots is the first one past those in use: two headings, two menu entries, four
  // lines, three sections and two info lines. The check at Heading(2) + 4 looks behind the three
  // letters of "Two" instead.
  EXPECT_EQ(b.Byte(offset::Heading(3)), kFillerByte);
  EXPECT_EQ(b.Byte(offset::Heading(2) + 4), kFillerByte);
  EXPECT_EQ(b.Byte(offset::MenuEntry(3)), kFillerByte);
  EXPECT_EQ(b.Byte(offset::LineOffset(5)), kFillerByte);
  EXPECT_EQ(b.Byte(offset::SectionStart(4)), kFillerByte);
  EXPECT_EQ(b.Byte(offset::InfoLine(3)), kFillerByte);
  EXPECT_EQ(b.Byte(kPhraseTableOffset + kPhraseTableSize - 1), 0);  // last phrase's tail
  // Blanks after the last line of each block.
  EXPECT_EQ(b.Byte(kBlockAOffset + kBlockSize - 1), ' ');
  EXPECT_EQ(b.Byte(kBlockBOffset), ' ');
}

TEST(CompileTest, SchemeDefaultsToZeroWithoutOwnColours) {
  ScratchDir dir;
  const Compiled book = CompileText("text\n", dir);
  ASSERT_TRUE(book.ok) << book.message;
  EXPECT_EQ(book.image->Byte(offset::kSchemeNumber), 0);
  EXPECT_EQ(book.image->Byte(offset::kOutputRights), 2);
  EXPECT_EQ(book.image->MenuCount(), 0);
  EXPECT_EQ(book.image->SectionCount(), 0);
}

TEST(CompileTest, LinesFillBlockAThenBlockB) {
  ScratchDir dir;
  // 600 lines of 199 bytes and a line end: 322 fit into block A.
  std::string source = "@phrases off\n";
  for (int i = 0; i < 600; ++i) {
    // The number in front tells the lines apart after reading back; the padding to 199 makes each
    // take exactly 200 bytes with its line end.
    std::string line = std::to_string(i);
    line.resize(199, 'x');
    source += line + "\n";
  }
  const Compiled book = CompileText(source, dir);
  ASSERT_TRUE(book.ok) << book.message;
  const BookImage& b = *book.image;
  EXPECT_EQ(b.SplitLine(), 322);
  EXPECT_EQ(b.LineOffset(322), 321 * 200);
  EXPECT_EQ(b.LineOffset(323), 0);
  EXPECT_EQ(b.Byte(kBlockAOffset + 322 * 200), ' ');
  const std::vector<std::string> lines = ExtractAll(b, false);
  ASSERT_EQ(lines.size(), 600u);
  EXPECT_EQ(lines[321].substr(0, 4), "321x");
  EXPECT_EQ(lines[322].substr(0, 4), "322x");
  EXPECT_EQ(lines[599].substr(0, 4), "599x");
}

TEST(CompileTest, MenuPictureLinesFollowTheText) {
  ScratchDir dir;
  const Compiled book = CompileText(
      "@menu-colour white/blue\n"
      "@section One\n"
      "a\n"
      "@section Two\n"
      "b\n"
      "@picture-menu\n"
      "@key r white/red\n"
      "  MENU\n"
      "@paint\n"
      "  rrrr\n"
      "@end\n",
      dir);
  ASSERT_TRUE(book.ok) << book.message;
  const BookImage& b = *book.image;
  EXPECT_EQ(b.LineCount(), 2);
  EXPECT_EQ(b.Byte(offset::kPictureMenu), 1);
  EXPECT_EQ(b.Byte(offset::kPictureLines), 1);
  EXPECT_EQ(b.Word(offset::kLastStoredLine), 3);

  LineReader r;
  SetBook(r, b);
  r.lineCount = 3;  // as the menu reads it
  EXPECT_EQ(ExtractLine(r, 3, false), "  MENU" + std::string(74, ' '));
  uint32_t pos = LineStart(r, 3);
  ASSERT_EQ(r.At(pos++), kColouredPicture);
  std::vector<std::pair<int, int>> runs;  // attribute, count
  // ReadPictureCell moves pos past the cell it reads and leaves the result in the reader; the loop
  // relies on that to reach the line end.
  while (r.At(pos) != kCR) {
    ReadPictureCell(r, pos);
    runs.push_back({r.cellAttr, r.cellCount});
  }
  // Two blanks in the white/blue menu colour come first, then M, E, N and U painted white/red,
  // then 74 blanks: 80 columns in all. The four letters share an attribute but are different
  // characters, so they stay separate cells.
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{
                      {0x1F, 2}, {0x4F, 1}, {0x4F, 1}, {0x4F, 1}, {0x4F, 1}, {0x1F, 74}}));
}

// With more than 32 entries the menu shows 22 characters of each name;
// each name it cuts gets a warning at its section.
TEST(CompileTest, MenuNamesLongerThanTheMenuShowsAreNamed) {
  std::string source = "@title T\n";
  for (int i = 1; i <= 33; ++i)
    source += "@section " + std::string(i == 2 ? "A name that is longer than the menu" : "Short") +
              "\nx\n";
  const CompiledDocument book = CompileDocument(source, DocumentKind::BookSource, "menu.tome");
  ASSERT_TRUE(book.ok) << book.diag.Message();
  EXPECT_EQ(book.diag.Warnings(),
            std::vector<std::string>{"menu.tome:4:1: warning: the menu shows 22 characters of a "
                                     "name when it has 33 entries: this one is cut to \"A name "
                                     "that is longer \""});
}

// Phrase coding as the document says, never, or only where the lines do not
// fit without it.
TEST(CompileTest, PhraseCodingWhereNeeded) {
  const std::string small = "a line\nanother line\n";
  std::string large;
  for (int i = 0; i < 2500; ++i)
    large += "the same words of prose, line " + std::to_string(i % 10) + " of the book\n";
  // 5000 lines of 44 bytes with their line ends make 220000 bytes, too much for the two blocks
  // unless coded, while repeated enough for coding to make them fit.
  large += large;
  struct Case {
    const std::string* text;
    PhraseCoding coding;
    bool ok, coded;
  };
  for (const Case& c : {Case{&small, PhraseCoding::AsWritten, true, true},
                        Case{&small, PhraseCoding::WhereNeeded, true, false},
                        Case{&small, PhraseCoding::Off, true, false},
                        Case{&large, PhraseCoding::WhereNeeded, true, true},
                        Case{&large, PhraseCoding::Off, false, false}}) {
    const CompiledDocument book =
        CompileDocument(*c.text, DocumentKind::PlainText, "text.txt", {}, c.coding);
    // Stops at a mismatch before the image is used. For a case that is meant to fail, the coded
    // value is not looked at and the message is checked instead.
    ASSERT_EQ(book.ok, c.ok) << book.diag.Message();
    if (book.ok) {
      EXPECT_EQ(book.image->PhraseCoding(), c.coded);
    } else {
      EXPECT_NE(book.diag.Message().find("too large"), std::string::npos);
    }
  }
}

// A plain text shows every character it has: the book's hidden character
// is one the text does not use.
TEST(CompileTest, APlainTextKeepsTheCharacterThatWouldBeHidden) {
  const CompiledDocument book =
      CompileDocument("smile \u263b\n", DocumentKind::PlainText, "smile.txt");
  ASSERT_TRUE(book.ok) << book.diag.Message();
  EXPECT_EQ(ExtractAll(*book.image, true), std::vector<std::string>{"smile \x02"});
  EXPECT_NE(book.image->HiddenChar(), 2);
}

}  // namespace
}  // namespace tome
