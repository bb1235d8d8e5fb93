// The built-in book, the handbook, compiled from data/book.tome: it builds
// without a word from the compiler, every line reads back as its source was
// written, its program links run programs this machine has, it uses every
// kind of line, it fits the screen, and it opens on a picture menu whose
// entries stand on a plain field.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "book/book_image.h"
#include "book/line_reader.h"
#include "platform/cp437.h"
#include "tests/support/temp_dir.h"
#include "tools/book_compiler.h"
#include "tools/source_parser.h"
#include "viewer/menu_layout.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// Both routes through the compiler start from this one path: the in-process build in Handbook()
// and the run of the built tomebind program.
const std::string kBookSource = std::string(TOME_DATA_DIR) + "/book.tome";
constexpr int kScreenColumns = 80;

// Keeps the parsed source beside the image built from it, so that a test can hold any line of the
// image against the line it came from. While ok is false, message says why.
struct CompiledHandbook {
  BookSource source;
  std::unique_ptr<BookImage> image = std::make_unique<BookImage>();
  CompileStats stats;
  bool ok = false;
  std::string message;
};

// Compiled once for all the tests of this file.
const CompiledHandbook& Handbook() {
  // The lambda runs on the first call only, and later calls return the same object. It is not
  // deleted, so the references handed out stay valid until the process ends.
  static const CompiledHandbook* book = [] {
    auto* b = new CompiledHandbook;
    Diagnostics diag;
    // Compiling needs a complete parse, so the && skips it after a failed one. The message is
    // taken in either case, for SetUp to print.
    b->ok = ParseBookSource(kBookSource, b->source, diag) &&
            CompileSource(b->source, *b->image, diag, &b->stats);
    b->message = diag.Message();
    return b;
  }();
  return *book;
}

class HandbookTest : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so the tests can use the image
  // without asking again. Each test has its own fixture object and so its own reader_.
  void SetUp() override {
    ASSERT_TRUE(Handbook().ok) << Handbook().message;
    SetBook(reader_, Image());
    reader_.lineCount = Image().LineCount();
  }
  static const BookImage& Image() { return *Handbook().image; }
  // Extracting a line also sets the flags of reader_, such as isPicture and literalLine. Tests
  // read those flags after this call, and they describe line n only until another line is opened.
  std::string Text(int n, bool keepCodes) {
    return ExtractLine(reader_, static_cast<uint16_t>(n), keepCodes);
  }
  // The stored bytes of line n, without its carriage return.
  std::string Stored(int n) {
    // Reads the raw bytes rather than using ExtractLine, so what extraction would expand, such as
    // a tab, is still visible. Only a carriage return ends the loop.
    uint32_t pos = LineStart(reader_, static_cast<uint16_t>(n));
    std::string bytes;
    while (reader_.At(pos) != kCR) bytes += static_cast<char>(reader_.At(pos++));
    return bytes;
  }
  // The cells of a coloured picture line: (character, attribute) per column.
  std::vector<std::pair<uint8_t, uint8_t>> Cells(int n) {
    uint32_t pos = OpenLine(reader_, static_cast<uint16_t>(n));
    std::vector<std::pair<uint8_t, uint8_t>> cells;
    while (reader_.At(pos) != kCR) {
      // Moves pos past one stored cell and leaves its character, attribute and repeat count in
      // reader_. A cell with count 3 becomes three equal pairs, so the vector's size is the
      // picture's width in columns.
      ReadPictureCell(reader_, pos);
      cells.insert(cells.end(), reader_.cellCount, {reader_.cellChar, reader_.cellAttr});
    }
    return cells;
  }
  LineReader reader_;
};

char Cp437(char32_t c) {
  // A negative code means that the character has no place in the code page, and a question mark
  // then stands for it.
  const int code = UnicodeToCp437(c);
  return static_cast<char>(code < 0 ? '?' : code);
}

// What ExtractLine should give (style codes kept) for a text line written
// as `source`: the markup of the book source resolved here on its own, so
// that the compiler's encoding and the reader's decoding are both checked.
std::string ExpectedText(const BookLine& line, uint8_t hiddenChar) {
  std::u32string s = line.source;
  // Blanks at the end count for nothing in a text line, but they are kept in the other forms.
  if (line.form == LineForm::Text)
    while (!s.empty() && (s.back() == U' ' || s.back() == U'\t')) s.pop_back();
  size_t start = 0;
  // The markup rules begin only at start, so an underscore in a link's program name stays an
  // underscore. Without a closing bracket, find gives npos, and adding 1 wraps to 0: the whole
  // line is then read as markup.
  if (s.starts_with(U"-C-")) start = 3;
  else if (s.starts_with(U"[X")) start = s.find(U']') + 1;
  std::string out;
  for (size_t i = 0; i < start; ++i) out += Cp437(s[i]);
  // One flag for each mark, in the order of the search string below. The first asterisk gives the
  // code for on, the next one the code for off, and each kind is switched independently of the
  // others.
  bool open[3] = {false, false, false};
  const char on[3] = {kEmph1On, kEmph2On, kEmph3On}, off[3] = {kEmph1Off, kEmph2Off, kEmph3Off};
  for (size_t i = start; i < s.size(); ++i) {
    const char32_t c = s[i];
    const size_t mark = line.form == LineForm::Text ? std::u32string_view(U"*_~").find(c)
                                                     : std::u32string_view::npos;
    if (c == U'\t') {
      // A tab is a fixed eight spaces wherever it stands; it does not advance to a tab stop.
      out += std::string(8, ' ');
    } else if (mark != std::u32string_view::npos) {
      out += open[mark] ? off[mark] : on[mark];
      open[mark] = !open[mark];
    } else if (c == U'\\' && line.form == LineForm::Text && i + 1 < s.size()) {
      // Takes the character after the backslash, so an escaped mark reaches the output as itself
      // and switches nothing. A backslash that ends the line has no partner and is kept by the
      // last branch.
      const char32_t e = s[++i];
      if (e == U't') out += std::string(8, ' ');
      else if (e == U'f') out += '\f';
      else if (e == U'h') out += static_cast<char>(hiddenChar);
      else if (e == U'x' && i + 2 < s.size()) {
        // Two hexadecimal digits give one byte: \x41 becomes 65, the letter A. The index then
        // skips both digits. With fewer than two characters left, the x itself is written.
        out += static_cast<char>(std::stoi(std::string{char(s[i + 1]), char(s[i + 2])}, nullptr, 16));
        i += 2;
      } else out += Cp437(e);
    } else {
      out += Cp437(c);
    }
  }
  // The limit counts bytes after expansion, so style codes and the eight spaces of a tab use it up
  // too.
  return out.substr(0, 255);
}

std::string PictureText(const BookLine& line) {
  std::string out;
  // Attributes are left out, so for coloured pictures this comparison covers the characters and
  // not the colours.
  for (const PictureCell& cell : line.cells) out += static_cast<char>(BlankControl(cell.ch));
  return out.substr(0, 255);
}

// Error output is merged into the same pipe, so a warning on either stream ends up in output. The
// result is the exit status, or -1 if the pipe could not be opened or the command did not exit
// normally.
int RunQuietly(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The pipe has been read to its end by now, so the command cannot be stuck on a full pipe while
  // pclose waits for it.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An executable of that name (compared without regard to case, as the
// viewer's program search does) in a directory of PATH.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  auto lower = [](std::string t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
  };
  size_t at = 0;
  // With "/bin:/usr/bin" the pieces start at 0 and 5; the second ends at 13, the string's length,
  // and at becomes 14, which ends the loop. Empty pieces are skipped.
  while (at <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string dir = dirs.substr(at, end - at);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec))
      for (const auto& entry : fs::directory_iterator(dir, ec))
        if (lower(entry.path().filename().string()) == lower(name) &&
            access(entry.path().c_str(), X_OK) == 0)
          return true;
    at = end + 1;
  }
  return false;
}

TEST(HandbookBuildTest, TomebindCompilesItWithoutAWord) {
  const std::string image = (fs::temp_directory_path() / "tome-handbook-test.img").string();
  std::string output;
  const int status = RunQuietly(std::string(TOMEBIND_PATH) + " " + kBookSource + " -o " + image +
                                    " --image",
                                output);
  // Removed before the checks, so a failing check leaves no image behind.
  fs::remove(image);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output, "");
}

TEST_F(HandbookTest, EveryLineReadsBackAsItsSourceWasWritten) {
  const std::vector<BookLine>& lines = Handbook().source.lines;
  ASSERT_EQ(lines.size(), Image().LineCount());
  for (size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    const bool picture =
        lines[i].form == LineForm::ColouredPicture || lines[i].form == LineForm::PlainPicture;
    const std::string expected =
        picture ? PictureText(lines[i]) : ExpectedText(lines[i], Image().HiddenChar());
    EXPECT_EQ(Text(n, true), expected) << DescribePlace(lines[i].place) << " (line " << n << ")";
  }
}

TEST_F(HandbookTest, ProgramLinksNameProgramsThisMachineHas) {
  int links = 0;
  for (int n = 1; n <= Image().LineCount(); ++n) {
    const std::string text = Text(n, true);
    // isPicture belongs to the line that Text has just extracted, so this test has to follow that
    // call.
    if (reader_.isPicture || !text.starts_with("[X")) continue;
    ++links;
    const size_t colon = text.find(':');
    ASSERT_NE(colon, std::string::npos) << text;
    // The program name ends at the first blank or bracket after the colon. In "[X:ls -l]" the
    // colon is at 2 and the blank at 5, which leaves the two characters "ls".
    const size_t end = text.find_first_of(" ]", colon + 1);
    const std::string program = text.substr(colon + 1, end - colon - 1);
    EXPECT_TRUE(OnPath(program)) << "line " << n << " runs " << program;
  }
  // Without a minimum, a book with no links would pass with nothing checked.
  EXPECT_GE(links, 3);
}

// The link that dumps the test print with od shows all it dumps on a 24-row
// screen: "Executing OD" in row 1, the prompt to return in row 24, so that
// the start of the job, which the text asks the reader to look at, has not
// scrolled away. Run here on a long stand-in for the print file.
TEST_F(HandbookTest, TheOdLinkShowsItsWholeDumpOnTwentyFourRows) {
  constexpr int kRowsForTheDump = 24 - 2;
  TempDir temp("tome-od");
  const std::string printout = temp.Path("tome.prn");
  std::string bytes;  // no two rows of the dump alike, which od would fold into "*"
  for (int i = 0; i < 64 * 1024; ++i) bytes += static_cast<char>('a' + i % 23);
  WriteTestFile(printout, bytes);
  int links = 0;
  for (int n = 1; n <= Image().LineCount(); ++n) {
    const std::string text = Text(n, true);
    if (reader_.isPicture || !text.starts_with("[X:od ")) continue;
    ++links;
    std::string command = text.substr(3, text.find(']') - 3);
    command = command.substr(0, command.rfind(' ') + 1) + printout;
    std::string output;
    ASSERT_EQ(RunQuietly(command, output), 0) << command;
    EXPECT_LE(std::count(output.begin(), output.end(), '\n'), kRowsForTheDump) << command;
  }
  EXPECT_EQ(links, 1);
}

TEST_F(HandbookTest, FillsBothTextBlocks) {
  // More bytes than one block holds cannot fit in the first, and a split line below the line count
  // leaves lines after the split.
  EXPECT_GT(Handbook().stats.storedBytes, kBlockSize);
  EXPECT_LT(Image().SplitLine(), Image().LineCount());
}

TEST_F(HandbookTest, UsesEveryKindOfLineAndMark) {
  // Collects the kinds met by name; the names must match the list at the end of the test letter
  // for letter.
  std::set<std::string> seen;
  const char hidden = static_cast<char>(Image().HiddenChar());
  for (int n = 1; n <= Image().LineCount(); ++n) {
    const std::string stored = Stored(n);
    OpenLine(reader_, static_cast<uint16_t>(n));
    if (reader_.escPicture) seen.insert("coloured picture");
    if (reader_.nulPicture) seen.insert("plain picture");
    if (reader_.isPicture) continue;
    const std::string text = Text(n, true);
    if (reader_.literalLine) seen.insert("literal");
    if (text.starts_with("-C-")) seen.insert("screen-only");
    if (text.starts_with("[X")) seen.insert("link");
    // Looked for in the stored bytes, because the extracted text has spaces where the tab was.
    if (stored.find('\t') != std::string::npos) seen.insert("tab");
    if (text.find('\f') != std::string::npos) seen.insert("form feed");
    if (text.find(hidden) != std::string::npos) seen.insert("hidden");
    if (text.find(static_cast<char>(kEmph1On)) != std::string::npos) seen.insert("emphasis 1");
    if (text.find(static_cast<char>(kEmph2On)) != std::string::npos) seen.insert("emphasis 2");
    if (text.find(static_cast<char>(kEmph3On)) != std::string::npos) seen.insert("emphasis 3");
  }
  for (const char* kind : {"coloured picture", "plain picture", "literal", "screen-only", "link",
                           "tab", "form feed", "hidden", "emphasis 1", "emphasis 2", "emphasis 3"})
    EXPECT_TRUE(seen.count(kind)) << "no " << kind << " line";
}

TEST_F(HandbookTest, LinesFitTheScreenUnlessSaidToBeWide) {
  const int margin = Image().LeftMargin();
  const char hidden = static_cast<char>(Image().HiddenChar());
  std::vector<std::string> texts{""};
  std::vector<int> widths{0};
  for (int n = 1; n <= Image().LineCount(); ++n) {
    const std::string text = Text(n, false);
    int width = static_cast<int>(text.size());
    if (!reader_.isPicture) {
      // Text starts after the margin, and hidden characters and prefixes take no column. With a
      // margin of 5, a screen-only line of 73 characters counts 73 + 5 - 3 = 75. Pictures count as
      // they are.
      width += margin - static_cast<int>(std::count(text.begin(), text.end(), hidden));
      width -= text.starts_with("-C-") ? 3 : LinkPrefixLength(text);
    }
    texts.push_back(text);
    widths.push_back(width);
  }
  // A wide line, or a run of them, is announced in one of the four lines before it.
  for (int n = 1; n <= Image().LineCount(); ++n) {
    // Only the first line of a wide run goes on to the search; the lines after it share its
    // announcement.
    if (widths[n] <= kScreenColumns || widths[n - 1] > kScreenColumns) continue;
    bool announced = false;
    for (int k = std::max(1, n - 4); k < n; ++k)
      announced = announced || texts[k].find("on purpose") != std::string::npos;
    EXPECT_TRUE(announced) << "line " << n << " is " << widths[n] << " columns wide: " << texts[n];
  }
}

TEST_F(HandbookTest, EverySectionOpensWithAPrintBreakAndItsNameAsHeading) {
  ASSERT_GE(Image().MenuCount(), 12);
  ASSERT_EQ(Image().SectionCount(), Image().MenuCount());
  for (int i = 1; i <= Image().MenuCount(); ++i) {
    std::string name = Image().MenuEntryText(i);
    TrimRight(name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    // The first line of section i must be one hidden character followed by the menu entry in
    // capitals, without the entry's trailing blanks.
    const std::string heading = Text(Image().SectionFirst(i), false);
    EXPECT_EQ(heading, std::string(1, static_cast<char>(Image().HiddenChar())) + name)
        << "section " << i;
  }
}

TEST_F(HandbookTest, OpensOnAPictureMenuWithEveryEntryOnAPlainField) {
  const BookImage& image = Image();
  ASSERT_NE(image.Byte(offset::kPictureMenu), 0);
  const int pictureLines = image.Byte(offset::kPictureLines);
  ASSERT_EQ(pictureLines, 24);  // whole on the smallest screen
  for (int row = 1; row <= pictureLines; ++row) {
    OpenLine(reader_, static_cast<uint16_t>(image.LineCount() + row));
    EXPECT_TRUE(reader_.escPicture) << "row " << row;
    EXPECT_EQ(Cells(image.LineCount() + row).size(), 80u) << "row " << row;
  }
  // Where the viewer writes the entries, the picture is blank in the menu's
  // own background: every entry stands on a calm field.
  const int count = image.MenuCount();
  int width = 0;
  for (int i = 1; i <= count; ++i) {
    std::string entry = image.MenuEntryText(i);
    TrimRight(entry);
    width = std::max(width, static_cast<int>(entry.size()));
  }
  const uint8_t menuBackground = image.Byte(offset::kMenuColour) >> 4;
  const MenuLayout layout = LayoutFor(count, width);
  for (int i = 1; i <= count; ++i) {
    int column = 0, row = 0;
    MenuEntryPosition(layout, i, column, row);
    ASSERT_GE(row, 1);
    ASSERT_LE(row, pictureLines);
    const auto cells = Cells(image.LineCount() + row);
    for (int c = column; c < column + width; ++c) {
      EXPECT_EQ(cells[c - 1].first, ' ') << "entry " << i << ", column " << c;
      EXPECT_EQ(cells[c - 1].second >> 4, menuBackground) << "entry " << i << ", column " << c;
    }
  }
}

TEST_F(HandbookTest, InformationBoxNamesTheVersionAndWhereTheSourceLives) {
  std::string info;
  // The line break added after each line keeps a search from matching across two lines of the box.
  for (int i = 1; i <= Image().Byte(offset::kInfoCount); ++i)
    info += Image().String(offset::InfoLine(i), kInfoLineMax) + "\n";
  EXPECT_NE(info.find("Version " TOME_VERSION), std::string::npos) << info;
  EXPECT_NE(info.find("directory data/"), std::string::npos) << info;
  EXPECT_EQ(Image().Byte(offset::kOutputRights), 2);
}

}  // namespace
}  // namespace tome
