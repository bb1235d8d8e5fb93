// HELP.DOC fits the help page, with the essential keys, on the 20 lines that
// a 24-row screen shows; the manual pages fit 80 columns; make install puts the stripped programs, HELP.DOC,
// the manual pages and the source guide where they belong, and make
// uninstall takes exactly those away again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHelpLineMax = 78;
// The help page shows screen rows - 4 lines: all of HELP.DOC on 24 rows.
constexpr int kLinesOn24Rows = 20;

// Returns the lines without their endings. The checks in here do not stop the function, so a line
// with a wrong ending is reported and still returned, and the line numbers stay true.
std::vector<std::string> HelpLines() {
  const std::string bytes = ReadTestFile(std::string(TOME_DATA_DIR) + "/HELP.DOC");
  EXPECT_FALSE(bytes.empty());
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    // A last line without a line feed runs to the end of the file. After a final line feed the
    // loop ends, so no empty line is added.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    EXPECT_TRUE(line.ends_with('\r')) << "line " << lines.size() + 1 << " does not end in CR LF";
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TEST(HelpDocTest, EveryLineIsAKeyAndItsMeaningThatFitsThePage) {
  const std::vector<std::string> lines = HelpLines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLinesOn24Rows));
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    EXPECT_LE(line.size(), kHelpLineMax) << "line " << i + 1;
    for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << i + 1;
    if (line.empty()) continue;
    const size_t colon = line.find(": ");
    EXPECT_TRUE(colon != std::string::npos && colon > 0) << "line " << i + 1 << ": " << line;
  }
}

TEST(HelpDocTest, TheFirstPageHoldsTheEssentialKeys) {
  const std::vector<std::string> lines = HelpLines();
  std::set<std::string> keys;
  for (int i = 0; i < kLinesOn24Rows && i < static_cast<int>(lines.size()); ++i) {
    EXPECT_FALSE(lines[i].empty()) << "line " << i + 1 << " of the first page is empty";
    const std::string key = lines[i].substr(0, lines[i].find(':'));
    size_t at = 0;
    while (at < key.size()) {
      const size_t end = std::min(key.find(", ", at), key.size());
      keys.insert(key.substr(at, end - at));
      at = end + 2;
    }
  }
  for (const char* key :
       {"PgDn", "PgUp",  "Home", "End", "M", "+", "-", "S",     "Ctrl+S", "F",  "R",
        "Left", "Right", "Tab",  "B",   "T", "P", "X", "Alt+C", "I",      "F1", "Q",
        "/",    "N",     "J",    "K",   "<", ">", "Ctrl+F", "Ctrl+B"})
    EXPECT_TRUE(keys.count(key)) << key << " is missing from the page";
}

// Lists paths relative to root and leaves directories out, so an empty directory that stays behind
// does not show. A root that cannot be opened gives an empty set.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(root, ec))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

// True when the file's section names include `section` (".debug_info",
// ".symtab"): a stripped program has neither.
bool HasSection(const std::string& path, const std::string& section) {
  // Section names are stored with a zero byte after them. Searching with that byte keeps
  // ".debug_info" from matching a longer name that merely starts the same way.
  return ReadTestFile(path).find(section + '\0') != std::string::npos;
}

// man formats a page for an 80-column terminal at a line length of 78.
TEST(ManualPageTest, EveryPageFitsAnEightyColumnTerminalWithoutAWarning) {
  for (const char* page : {"tome.1", "tomebind.1"}) {
    const RunResult result = RunCommand(std::string("tbl ") + TOME_SOURCE_DIR + "/docs/man/" +
                                        page + " | groff -man -Tutf8 -rLL=78n -ww 2>&1 >/dev/null");
    EXPECT_EQ(result.status, 0) << page;
    EXPECT_EQ(result.output, "") << page;
  }
}

TEST(InstallTest, InstallsStrippedProgramsInTheGnuPlacesAndUninstallRemovesExactlyThem) {
  const fs::path stage =
      fs::temp_directory_path() / ("tome-install-test-" + std::to_string(getpid()));
  fs::remove_all(stage);
  fs::create_directories(stage / "usr/bin");
  const std::string other = (stage / "usr/bin/other-program").string();
  std::FILE* f = std::fopen(other.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The build's record of a real installation stays as it was.
  const fs::path manifest = fs::path(TOME_BUILD_DIR) / "installed_files.txt";
  const fs::path saved = stage.string() + ".manifest";
  std::error_code ec;
  fs::rename(manifest, saved, ec);
  const bool hadManifest = !ec;

  const std::string make =
      "make -C " TOME_SOURCE_DIR " BUILD=" TOME_BUILD_DIR " DESTDIR=" + stage.string() +
      " PREFIX=/usr ";
  ASSERT_EQ(RunCommand(make + "-o viewer install").status, 0);  // the programs are built
  const std::set<std::string> expected = {"usr/bin/tome",
                                          "usr/bin/tomebind",
                                          "usr/bin/tome-open",
                                          "usr/bin/other-program",
                                          "usr/share/tome/HELP.DOC",
                                          "usr/share/doc/tome/book-source.md",
                                          "usr/share/man/man1/tome.1",
                                          "usr/share/man/man1/tomebind.1"};
  EXPECT_EQ(FilesBelow(stage), expected);
  // The handbook's and the README's accounts of make install name each file
  // (a manual page as tome(1) in the handbook).
  const std::string handbook = ReadTestFile(TOME_DATA_DIR "/building.tome");
  const std::string readme = ReadTestFile(TOME_SOURCE_DIR "/README.md");
  const std::string handbookInstall = handbook.substr(handbook.find("~Installing Tome~"));
  const std::string readmeInstall = readme.substr(readme.find("## Installing"));
  for (const std::string& file : expected) {
    std::string name = fs::path(file).filename().string();
    if (name == "other-program") continue;
    EXPECT_NE(readmeInstall.find(name), std::string::npos) << "README.md does not name " << name;
    if (name.ends_with(".1")) name = name.substr(0, name.size() - 2) + "(1)";
    EXPECT_NE(handbookInstall.find(name), std::string::npos) << "the handbook does not name " << name;
  }
  for (const char* program : {"usr/bin/tome", "usr/bin/tomebind", "usr/bin/tome-open"}) {
    EXPECT_FALSE(HasSection((stage / program).string(), ".debug_info")) << program;
    EXPECT_FALSE(HasSection((stage / program).string(), ".symtab")) << program;
  }
  // The build's own programs keep their debug information (tome's beside it).
  EXPECT_TRUE(HasSection(TOME_BUILD_DIR "/tomebind", ".debug_info"));
  EXPECT_TRUE(HasSection(TOME_BUILD_DIR "/tome.debug", ".debug_info"));

  ASSERT_EQ(RunCommand(make + "uninstall").status, 0);
  EXPECT_EQ(FilesBelow(stage), std::set<std::string>{"usr/bin/other-program"});
  EXPECT_FALSE(fs::exists(stage / "usr/share/tome"));
  EXPECT_FALSE(fs::exists(stage / "usr/share/doc/tome"));
  fs::remove_all(stage);
  if (hadManifest) fs::rename(saved, manifest);
}

}  // namespace
}  // namespace tome
