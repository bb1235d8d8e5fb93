// tomebind --dump writes a source that compiles back to the very same image:
// checked on the built-in book and on randomly generated books that use
// every kind of line, markup, escape, picture and setting.
#include <gtest/gtest.h>

#include <random>

#include "tests/tools/tool_test_support.h"
#include "tools/book_dumper.h"

namespace tome {
namespace {

// The offset of the first byte where two images differ, or -1.
long FirstDifference(const BookImage& a, const BookImage& b) {
  // Compares the whole image, filler and unused slots included, so a dump that loses anything
  // stored shows up. The result is signed because -1 stands for no difference.
  for (size_t i = 0; i < kImageSize; ++i)
    if (a.bytes[i] != b.bytes[i]) return static_cast<long>(i);
  return -1;
}

// Compiles the dump of `image` and expects the same image back.
void ExpectRoundTrip(const BookImage& image, const ScratchDir& dir) {
  EXPECT_EQ(DescriptorProblem(image), "");  // what the compiler makes follows the rules
  const std::string dump = DumpBook(image, "round trip");
  Diagnostics diag;
  auto again = std::make_unique<BookImage>();
  // A failed ASSERT leaves only this helper, not the calling test, so the image is not compared
  // after a failed compile and the loop over the seeds goes on. The dump has a file name of its
  // own and does not overwrite book.tome.
  ASSERT_TRUE(CompileBook(dir.Write("dumped.tome", dump), *again, diag)) << diag.Message() << "\n"
                                                                          << dump;
  EXPECT_EQ(FirstDifference(image, *again), -1) << dump;
}

TEST(DumpRoundTripTest, TheBuiltInBookCompilesBackFromItsDump) {
  ScratchDir dir;
  Diagnostics diag;
  auto image = std::make_unique<BookImage>();
  ASSERT_TRUE(CompileBook(std::string(TOME_DATA_DIR) + "/book.tome", *image, diag))
      << diag.Message();
  ExpectRoundTrip(*image, dir);
}

// A random book source built from pieces that exercise the notation.
class RandomBook {
 public:
  // The seed fixes the run of draws, so a failing seed from the test's trace can be run again on
  // its own.
  explicit RandomBook(unsigned seed) : random_(seed) {}

  // Writes the settings first, then the sections, then perhaps a menu picture. The two files that
  // pieces refer to are written to `dir` on each call, used or not, so the source must be compiled
  // from that same directory.
  std::string Source(const ScratchDir& dir) {
    std::string s;
    if (Chance(2)) s += "@title " + Pick({"Random", "A \u2591 book", "caf\u00e9 \\ *x*"}) + "\n";
    if (Chance(2)) s += "@margin " + std::to_string(Number(0, 80)) + "\n";
    if (Chance(3)) s += "@scheme " + std::to_string(Number(0, 18)) + "\n";
    if (Chance(2)) s += "@colours text=white/blue emph2=0x" + Hex(Number(0, 255)) + "\n";
    if (Chance(3)) s += "@menu-colour yellow/blue\n@menu-highlight 0x4F\n";
    if (Chance(3)) s += "@decoration " + std::to_string(Number(0, 50)) + "\n";
    for (int i = Number(0, 3); i > 0; --i) s += "@heading " + Pick({"HEAD", "", "\u2554\u2550 x"}) + "\n";
    for (int i = Number(0, 4); i > 0; --i) s += "@info " + Pick({"", "Info line", "  ~ not markup"}) + "\n";
    if (Chance(3)) s += "@rights " + Pick({"none", "print", "export", "marked"}) + "\n";
    if (Chance(3)) s += "@marked-max " + std::to_string(Number(1, 65535)) + "\n";
    const bool phrases = !Chance(3);
    if (!phrases) s += "@phrases off\n";
    if (Chance(3)) s += phrases ? "@hidden-char \\x1F\n" : "@hidden-char \u25AC\n";
    // Defined without a draw, because any later @paint block may use r and g.
    s += "@key r light-red/black\n@key g 0x2A\n";
    dir.Write("plain.txt", "@not a directive\n*as* it _is_\n\t tabbed  \n");
    dir.Write("screen.bin", RandomBytes(160 * Number(1, 3)));

    // Named sections come first and nameless ones after them. With 2 and 1, the loop writes "Part
    // 1", "Part 2" and then a bare @section.
    const int sections = Number(0, 6), unnamed = Number(0, 2);
    for (int i = 0; i < sections + unnamed; ++i) {
      s += i < sections ? "@section Part " + std::to_string(i + 1) + "\n" : "@section\n";
      // Puts a line directly after the section directive, so that no section is left without one,
      // even when no pieces follow.
      s += TextLine();
      for (int k = Number(0, 8); k > 0; --k) s += Piece();
    }
    // When both counts are 0 the loop writes nothing, and this gives the book its one line of
    // text.
    if (sections == 0) s += "first line\n";
    if (Chance(3)) s += MenuPicture();
    return s;
  }

 private:
  bool Chance(int oneIn) { return random_() % oneIn == 0; }
  // Both ends are included: Number(3, 6) takes the draw modulo 4 and gives 3 to 6. `high` must not
  // be below `low`; with high = low - 1 the modulus would be 0.
  int Number(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }
  std::string Pick(std::initializer_list<const char*> items) {
    return *(items.begin() + random_() % items.size());
  }
  static std::string Hex(int v) {
    const char* digits = "0123456789ABCDEF";
    // Gives exactly two digits, 0x3E as "3E". It needs v from 0 to 255, since a larger value would
    // index past the table.
    return {digits[v >> 4], digits[v & 15]};
  }
  std::string RandomBytes(int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(random_() % 256);
    return bytes;
  }

  // One piece of markup text.
  std::string Word() {
    // Cases 0 to 5 come up once in ten draws each, and the other four give a plain word, so the
    // notation stays mixed with ordinary text.
    switch (Number(0, 9)) {
      case 0:
        return Pick({"*bold*", "_two words_", "~u~", "(*see*),", "*a*b*"});
      case 1:
        return Pick({"\\*", "\\\\", "\\t", "\\h", "\\f", "\\_x\\~", "\\@"});
      case 2:
        // Half of these are the emphasis codes 3 to 6 written as escapes. The ranges leave out 0
        // to 2 and 7 to 13, and with them line feed and carriage return.
        return "\\x" + Hex(Chance(2) ? Number(3, 6) : Number(14, 255));
      case 3:
        return Pick({"\u2550\u2550\u2550", "\u2591\u2592", "\u263A", "\u00e9t\u00e9", "\u2192", "\u00A0", "\u2302"});
      case 4:
        // Markup signs in places where ordinary text has them: inside a word, in quotes, in a row
        // or standing alone.
        return Pick({"LC_ALL", "file*names", "\"*g*.h\"", "***", "* * *", "~/.rc"});
      case 5:
        return Pick({"  ", "\t", ".", ",", "\"", "(", ")"});
      default:
        return Pick({"the", "book", "will", "read", "and", "of", "garden", "\u00e9"});
    }
  }

  std::string TextLine() {
    std::string line;
    switch (Number(0, 9)) {
      case 0:
        line = "-C-";
        break;
      case 1:
        line = Pick({"[X:prog]", "[X -P:ed notes *x*]", "[X -S -P:ls -l]"});
        break;
      case 2:
        line = "\\@";
        break;
      default:
        break;
    }
    // May add no words at all, which gives an empty line or a bare prefix. Half the words have no
    // blank after them, so markup and escapes also meet directly.
    for (int i = Number(0, 10); i > 0; --i) line += Word() + (Chance(2) ? " " : "");
    if (Chance(4)) line += "\\x20";
    // Word() can draw 27 and write it as \x1B; the "a" keeps such a code from being the first
    // character of the line.
    if (line.starts_with("\\x00") || line.starts_with("\\x1B")) line = "a" + line;
    return line + "\n";
  }

  std::string PictureRow(int width) {
    std::string row;
    for (int i = 0; i < width; ++i)
      row += Pick({" ", "#", "\u2588", "\u2400", "\u00A0", "\u2665", "\u25CB", "@", "\\", "r"});
    // A bare @ at the start would make the row a directive; the escape keeps it part of the
    // picture.
    if (row.starts_with("@")) row = "\\" + row;
    return row;
  }

  std::string Picture() {
    std::string s;
    const bool coloured = Chance(2);
    s += coloured ? "@picture colour=0x" + Hex(Number(0, 255)) : "@picture";
    if (Chance(3)) s += " width=" + std::to_string(Number(20, 90));
    s += "\n";
    const int rows = Number(1, 4);
    // Kept so that the paint rows below match the picture rows in number and width. Rows are at
    // most 20 wide, so a width= of 20 to 90 never cuts them.
    std::vector<int> widths;
    for (int i = 0; i < rows; ++i) widths.push_back(Number(0, 20));
    for (int w : widths) s += PictureRow(w) + "\n";
    if (coloured && Chance(2)) {
      s += "@paint\n";
      for (int w : widths) {
        std::string paint;
        for (int i = 0; i < w; ++i) paint += Pick({" ", "r", "g"});
        s += paint + "\n";
      }
    }
    return s + "@end\n";
  }

  std::string MenuPicture() {
    std::string s = "@picture-menu" + std::string(Chance(2) ? " colour=0x3E" : "") + "\n";
    if (Chance(2)) return s + "@import-bin screen.bin\n@end\n";
    for (int i = Number(1, 5); i > 0; --i) s += PictureRow(Number(0, 40)) + "\n";
    return s + "@end\n";
  }

  std::string Piece() {
    // Numbers 6 to 12 fall to the default, so seven pieces in thirteen are text lines.
    switch (Number(0, 12)) {
      case 0:
        return Picture();
      case 1:
        return "@import-bin screen.bin\n";
      case 2:
        return "@page\n";
      case 3:
        return "@verbatim\n  *as is* \\ @x\n\n@end\n";
      case 4:
        return "@include plain.txt verbatim\n";
      case 5:
        return "\n";
      default:
        return TextLine();
    }
  }

  // All the helpers draw from this one generator, so adding, removing or moving a draw changes the
  // rest of the book for each seed.
  std::mt19937 random_;
};

TEST(DumpRoundTripTest, RandomBooksCompileBackFromTheirDumps) {
  int compiled = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A new directory for each seed keeps the files of one book away from the next.
    ScratchDir dir;
    RandomBook book(seed);
    const std::string source = book.Source(dir);
    Diagnostics diag;
    auto image = std::make_unique<BookImage>();
    // A book that does not compile is a failure too: the generator must write only sources the
    // compiler accepts. The source goes into the message, and the round trip is skipped since
    // there is no complete image to dump.
    if (!CompileBook(dir.Write("book.tome", source), *image, diag)) {
      ADD_FAILURE() << diag.Message() << "\n" << source;
      continue;
    }
    ++compiled;
    ExpectRoundTrip(*image, dir);
  }
  EXPECT_EQ(compiled, 60);
}

}  // namespace
}  // namespace tome
