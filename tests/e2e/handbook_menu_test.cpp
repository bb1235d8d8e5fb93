// The handbook in a real terminal: tome started in data/ opens on its
// picture menu with every entry readable where the viewer writes it, and
// Enter on each entry in turn (Down to move) shows that section's heading
// on row 2. The sections and their headings are read from the book's source.
// At 24 and 25 rows every cell of the menu picture is on the screen, and the
// key page shows HELP.DOC to its last line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/dialogs_text.h"
#include "tests/e2e/tmux_session.h"

namespace tome::e2e {
namespace {

const std::string kDataDir = std::string(SOURCE_DIR) + "/data";

struct Section {
  std::string name;
  std::string heading;  // the first line, as shown after the book's margin
};

// The heading of the handbook's sections is a plain line of capitals in the
// third emphasis behind a print break; the marks take no room on screen.
std::string Shown(const std::string& source) {
  std::string text;
  for (size_t i = 0; i < source.size(); ++i) {
    if (source.compare(i, 2, "\\h") == 0) {
      ++i;
    } else if (source[i] != '~' && source[i] != '*' && source[i] != '_') {
      text += source[i];
    }
  }
  return text;
}

// The named sections in book order: book.tome and the files it includes.
void ReadSections(const std::string& file, std::vector<Section>& sections) {
  std::ifstream in(kDataDir + "/" + file);
  std::string line;
  bool wantHeading = false;
  while (std::getline(in, line)) {
    if (line.starts_with("@include ")) {
      ReadSections(line.substr(9), sections);
    } else if (line.starts_with("@section ")) {
      sections.push_back({line.substr(9), ""});
      wantHeading = true;
    } else if (wantHeading && !line.starts_with("@")) {
      sections.back().heading = Shown(line);
      wantHeading = false;
    }
  }
}

class HandbookSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadSections("book.tome", sections);
    ASSERT_GE(sections.size(), 12u);
    ASSERT_LE(sections.size(), 16u);  // one column of entries
    SessionOptions options;
    options.workingDirectory = kDataDir;
    session = std::make_unique<TmuxSession>(std::vector<std::string>{TOME_BIN}, options);
    ASSERT_TRUE(session->started());
  }
  std::vector<Section> sections;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(HandbookSession, OpensOnThePictureMenuWithEveryEntryReadable) {
  TmuxSession& s = *session;
  const std::string& last = sections.back().name;
  ASSERT_TRUE(s.WaitForText(last)) << s.Capture();
  const int n = static_cast<int>(sections.size());
  int width = 0;
  for (const Section& section : sections) width = std::max(width, int(section.name.size()));
  const int column = 41 - width / 2;
  const int top = 14 - n / 2 + (n == 16 ? 1 : 0) - (n < 7 ? 1 : 0);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(ColumnOf(s.Row(top + 1 + i), sections[i].name), column)
        << sections[i].name << " on row " << top + 1 + i << ":\n" << s.Capture();
  // The title page, not a framed box menu: no line of keys at the bottom.
  EXPECT_EQ(s.Capture().find("Select with arrow keys"), std::string::npos);
}

TEST_F(HandbookSession, EnterOnEachEntryShowsItsSectionsHeadingOnRow2) {
  TmuxSession& s = *session;
  ASSERT_TRUE(s.WaitForText(sections.back().name)) << s.Capture();
  for (size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) {
      s.SendKeys({"m"});  // the menu opens on the entry chosen last
      ASSERT_TRUE(s.WaitUntil([&] { return s.Row(1).find("<M>enu") == std::string::npos; }))
          << s.Capture();
      s.SendKeys({"Down"});
    }
    s.SendKeys({"Enter"});
    const std::string expected = "  " + sections[i].heading;
    EXPECT_TRUE(s.WaitUntil([&] { return s.Row(2) == expected; }, 3000))
        << sections[i].name << ": row 2 is \"" << s.Row(2) << "\"";
    EXPECT_NE(s.Row(1).find(sections[i].name), std::string::npos) << s.Row(1);
  }
  // Started in data/, the viewer found HELP.DOC there.
  EXPECT_NE(s.Row(1).find("F1, <M>enu, <I>nfo"), std::string::npos) << s.Row(1);
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80 || characters.empty()) characters.emplace_back();
    characters.back() += static_cast<char>(c);
  }
  return characters;
}

// The rows of the menu picture as its source draws them.
std::vector<std::string> PictureRows() {
  std::ifstream in(kDataDir + "/menu-picture.tome");
  std::vector<std::string> rows;
  bool inPicture = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("@picture-menu")) {
      inPicture = true;
    } else if (line.starts_with("@")) {
      inPicture = false;
    } else if (inPicture) {
      rows.push_back(line);
    }
  }
  return rows;
}

std::vector<std::string> HelpDocLines() {
  std::ifstream in(kDataDir + "/HELP.DOC");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class HandbookRowsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    SessionOptions options;
    options.workingDirectory = kDataDir;
    options.rows = GetParam();
    session = std::make_unique<TmuxSession>(std::vector<std::string>{TOME_BIN}, options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->WaitForText("To look up")) << session->Capture();
  }
  std::unique_ptr<TmuxSession> session;
};

TEST_P(HandbookRowsTest, EveryCellOfTheMenuPictureIsOnTheScreen) {
  const std::vector<std::string> picture = PictureRows();
  ASSERT_EQ(picture.size(), 24u);
  for (size_t r = 0; r < picture.size(); ++r) {
    const std::vector<std::string> drawn = Characters(picture[r]);
    std::vector<std::string> shown = Characters(session->Row(static_cast<int>(r) + 1));
    shown.resize(80, " ");
    for (size_t c = 0; c < drawn.size(); ++c) {
      if (drawn[c] != " ") {
        EXPECT_EQ(shown[c], drawn[c]) << "row " << r + 1 << ", column " << c + 1;
      }
    }
  }
  if (GetParam() > 24) {
    EXPECT_EQ(session->Row(25), "");
  }
}

TEST_P(HandbookRowsTest, TheKeyPageShowsHelpDocToItsLastLine) {
  const std::vector<std::string> lines = HelpDocLines();
  ASSERT_EQ(lines.size(), 20u);
  session->SendKeys({"c"});  // from the menu to the text
  ASSERT_TRUE(session->WaitForText("<Q>uit"));
  session->SendKeys({"F1"});
  ASSERT_TRUE(session->WaitForText("Press any key"));
  EXPECT_EQ(session->Row(3), PageRow(lines.front())) << session->Capture();
  EXPECT_EQ(session->Row(22), PageRow(lines.back())) << session->Capture();
  if (GetParam() > 24) {
    EXPECT_EQ(session->Row(23), PageRow("")) << session->Capture();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HandbookRowsTest, ::testing::Values(24, 25), [](const auto& info) {
  return std::to_string(info.param) + "Rows";
});

}  // namespace
}  // namespace tome::e2e
