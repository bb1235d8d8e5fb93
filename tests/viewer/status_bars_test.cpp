#include "viewer/status_bars.h"

#include <gtest/gtest.h>

#include "tests/viewer/viewer_fixture.h"

namespace tome {
namespace {

class StatusBarsTest : public ViewerFixture {
 protected:
  void At(int line) {
    v->topLine = static_cast<uint16_t>(line);
  }
  // The title bar as DrawStatusBars writes it before any label.
  static std::string TitleRow(const std::string& title, const std::string& keys) {
    return title + std::string(80 - title.size() - keys.size(), ' ') + keys;
  }
};

// The position names the window's bottom line: 23 of 184 is 12.5%, shown as 13%. The output part
// is 19 columns wide for all rights, blank or not, so the quit key stays in place.
TEST_F(StatusBarsTest, KeyBarColumnByColumn) {
  const struct {
    int rights;
    std::string part;
  } cases[] = {{0, std::string(19, ' ')},
               {1, "<P>rint,           "},
               {2, "<P>rint, <T>o file,"},
               {3, "<P>rint, <T>o file,"},
               {9, std::string(19, ' ')}};
  for (const auto& c : cases) {
    BookBuilder b = NumberedBook(184);
    b.image.SetByte(offset::kOutputRights, static_cast<uint8_t>(c.rights));
    Start(b);
    EXPECT_EQ(Row(25),
              " L:   23  13% \x18/\x19, PgUp/Dn,Hm,End, <F>ind, <R>epeat, " + c.part + " <Q>uit ")
        << "rights " << c.rights;
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttrAt(column, 25), v->barAttr);
  }
}

TEST_F(StatusBarsTest, PositionRoundsHalfUp) {
  BookBuilder b = NumberedBook(69);
  Start(b);
  EXPECT_EQ(Row(25).substr(3, 10), "   23  33%");
  At(24);
  DrawPosition(*v);
  EXPECT_EQ(Row(25).substr(3, 10), "   46  67%");
  At(60);  // the window reaches past the end
  DrawPosition(*v);
  EXPECT_EQ(Row(25).substr(3, 10), "   69 100%");

  BookBuilder exact = NumberedBook(200);
  Start(exact);
  v->screenRows = 3;  // one line in the window: line 1 of 200 is 0.5%
  DrawPosition(*v);
  EXPECT_EQ(Row(3).substr(3, 10), "    1   1%");
}

TEST_F(StatusBarsTest, TitleBarKeyParts) {
  BookBuilder none = NumberedBook(5);
  Start(none);
  EXPECT_EQ(Row(1), TitleRow("Test Book", " <H>elp, <I>nfo "));
  v->helpFound = 1;
  DrawStatusBars(*v);
  EXPECT_EQ(Row(1), TitleRow("Test Book", " <H>elp, <I>nfo "));

  BookBuilder menu = NumberedBook(5);
  menu.Menu({"Only"}).Sections({1});
  Start(menu);
  // F1 shows the built-in key page where no HELP.DOC is found: the bar
  // names it either way.
  for (uint8_t found : {1, 0}) {
    v->helpFound = found;
    DrawStatusBars(*v);
    EXPECT_EQ(Row(1).substr(60), " F1, <M>enu, <I>nfo ") << "help found " << int{found};
  }
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(AttrAt(column, 1), v->barAttr);
}

TEST_F(StatusBarsTest, SectionLabelFollowsTheTopLine) {
  BookBuilder b = NumberedBook(100);
  b.Menu({"First", "Second", "Third"}).Sections({10, 40, 70});
  platform.PushChar('C');  // the menu opens at start; C leaves it at line 1
  Start(b);
  // Title of 9: left 12, right 60; the label is centred in 12..60.
  EXPECT_EQ(Row(1).substr(32, 7), "\x15-First");
  At(50);
  DrawPosition(*v);
  EXPECT_EQ(Row(1), std::string("Test Book") + std::string(22, ' ') + "\x15-Second" +
                        std::string(21, ' ') + " F1, <M>enu, <I>nfo ");
  At(99);
  DrawPosition(*v);
  EXPECT_NE(Row(1).find("\x15-Third"), std::string::npos);
  EXPECT_EQ(Row(1).find("Second"), std::string::npos);
}

// The label is 28 columns long and the key part begins at 61. Placed at 32 it ends at 59, which
// leaves one blank on each side.
TEST_F(StatusBarsTest, LongTitleMovesTheLabelOneColumn) {
  const std::string title(30, 'T');
  const std::string name = "Twenty-six characters long";
  ASSERT_EQ(name.size(), 26u);
  BookBuilder b = NumberedBook(10);
  b.Title(title).Menu({name, "x"}).Sections({1, 5});
  platform.PushChar('C');
  Start(b);
  v->helpFound = 1;
  DrawStatusBars(*v);
  EXPECT_EQ(Row(1), title + " " + "\x15-" + name + " " + " F1, <M>enu, <I>nfo ");
}

// The 42 columns of the label run from 32 to 73, over the start of the key part but short of the
// row's end.
TEST_F(StatusBarsTest, LongTitleAndLongNameStayInRowOne) {
  const std::string title(30, 'T');
  const std::string name(40, 'N');
  BookBuilder b = NumberedBook(10);
  b.Title(title).Menu({name, "x"}).Sections({1, 5});
  platform.PushChar('C');
  Start(b);
  for (int help : {0, 1}) {
    v->helpFound = static_cast<uint8_t>(help);
    DrawStatusBars(*v);
    // Taken just before the label is drawn, so a label wrapping into the text would show.
    const std::string row2 = Row(2);
    DrawSectionLabel(*v, 1);
    EXPECT_EQ(Row(1).substr(0, 30), title);
    EXPECT_EQ(Row(1).substr(31, 42), "\x15-" + name);  // from left = 32 over the key part
    EXPECT_EQ(Row(2), row2);
  }
}

// A label that ran over the key part must not leave any of itself behind when
// the next one is shorter: the bar then reads as a fresh draw would.
TEST_F(StatusBarsTest, ShorterLabelLeavesTheBarAsAFreshDraw) {
  const std::string title(30, 'T');
  BookBuilder b = NumberedBook(100);
  b.Title(title).Menu({std::string(40, 'N'), "Short"}).Sections({1, 50});
  platform.PushChar('C');
  Start(b);
  for (int help : {0, 1}) {
    v->helpFound = static_cast<uint8_t>(help);
    At(1);
    DrawStatusBars(*v);
    At(60);
    DrawPosition(*v);
    const std::string afterMove = Row(1);
    DrawStatusBars(*v);
    EXPECT_EQ(afterMove, Row(1)) << "help " << help;
    EXPECT_NE(afterMove.find("\x15-Short"), std::string::npos);
  }
}

}  // namespace
}  // namespace tome
