// Where a book program finds HELP.DOC when neither the working directory
// nor PATH has one: beside the program, or in ../share/tome beside it (an
// installation's place), for a copy of the program started by its full path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/dialogs_text.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_dir.h"

namespace tome::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kBook = std::string(FIXTURE_DIR) + "/menu7";
constexpr char kHelpLine[] = "Help from the right place: yes";
constexpr char kKeysWithHelp[] = "F1, <M>enu, <I>nfo";

struct Layout {
  const char* name;
  const char* help;  // where HELP.DOC lies below the prefix; "" for nowhere
};

void PrintTo(const Layout& layout, std::ostream* os) {
  *os << layout.name;
}

class HelpLookupTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    if (access(kBook.c_str(), X_OK) != 0) GTEST_SKIP() << "the fixture book is not built";
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "prefix" / "bin");
    fs::create_directories(root / "elsewhere");
    fs::copy_file(kBook, root / "prefix" / "bin" / "book");
    if (*GetParam().help != '\0') {
      fs::path help = root / "prefix" / GetParam().help;
      fs::create_directories(help.parent_path());
      std::ofstream(help, std::ios::binary) << kHelpLine << "\r\n";
    }
  }
  TempDir temp{"tome-help"};
  const fs::path root{temp.path()};
};

TEST_P(HelpLookupTest, FindsTheHelpFileBesideTheProgramOrInShareTome) {
  SessionOptions options;
  options.workingDirectory = (root / "elsewhere").string();
  options.environment = {{"PATH", "/usr/bin:/bin::"}};
  TmuxSession s({(root / "prefix" / "bin" / "book").string()}, options);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForText("Select with arrow keys"));
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitUntil([&] { return s.Row(2) == "Section 01, line 1"; })) << s.Capture();
  const bool found = *GetParam().help != '\0';
  // F1 shows a page either way, and the bar says so.
  EXPECT_NE(s.Row(1).find(kKeysWithHelp), std::string::npos) << s.Row(1);
  s.SendKeys({"F1"});
  if (found) {
    EXPECT_TRUE(s.WaitForText(kHelpLine)) << s.Capture();
  } else {
    EXPECT_TRUE(s.WaitForText(BuiltInKeyPageFirstLine())) << s.Capture();
  }
}

INSTANTIATE_TEST_SUITE_P(Places, HelpLookupTest,
                         ::testing::Values(Layout{"BesideTheProgram", "bin/HELP.DOC"},
                                           Layout{"InShareTome", "share/tome/HELP.DOC"},
                                           Layout{"InShareTomeOfAnotherCase",
                                                  "share/tome/Help.doc"},
                                           Layout{"Nowhere", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The built tome, started from the project's root, finds the HELP.DOC the
// build puts beside it.
TEST(BuiltTomeTest, FindsItsHelpFromTheProjectRoot) {
  if (access(TOME_BIN, X_OK) != 0) GTEST_SKIP() << "tome is not built";
  SessionOptions options;
  options.workingDirectory = SOURCE_DIR;
  options.environment = {{"PATH", "/usr/bin:/bin"}};
  TmuxSession s({TOME_BIN}, options);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitForText("CONTENTS"));
  s.SendKeys({"c"});
  ASSERT_TRUE(s.WaitForText(kKeysWithHelp)) << s.Capture();
  s.SendKeys({"F1"});
  EXPECT_TRUE(s.WaitForText(BuiltInKeyPageFirstLine())) << s.Capture();  // build/HELP.DOC
}

}  // namespace
}  // namespace tome::e2e
