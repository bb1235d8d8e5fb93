// What the programs and the source guide offer, the handbook's Reference and
// tomebind(1) name: every directive of docs/book-source.md, and every option
// and argument of the usage lines that tome --help and tomebind --help print.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace tome {
namespace {

const std::string kReference = std::string(TOME_DATA_DIR) + "/reference.tome";
const std::string kGuide = std::string(TOME_SOURCE_DIR) + "/docs/book-source.md";
const std::string kTomebindPage = std::string(TOME_SOURCE_DIR) + "/docs/man/tomebind.1";

// Every match of `pattern`'s first group in `text`.
std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    found.insert((*it)[1].str());
  return found;
}

// True when `text` holds `word` not followed by another letter or '-', so
// that "@picture" does not count as "@picture-menu" nor "@wrap" as "@wrapper".
bool NamesWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if (end == text.size() || !(std::isalpha(static_cast<unsigned char>(text[end])) || text[end] == '-'))
      return true;
  }
  return false;
}

TEST(ReferenceTest, TheReferenceAndTheManualPageNameEveryDirectiveOfTheGuide) {
  const std::set<std::string> directives = Matches(ReadTestFile(kGuide), "`(@[a-z][a-z-]*)");
  ASSERT_GT(directives.size(), 20u);
  for (const std::string& page : {kReference, kTomebindPage}) {
    const std::string text = ReadTestFile(page);
    for (const std::string& directive : directives)
      EXPECT_TRUE(NamesWord(text, directive)) << page << " does not name " << directive;
  }
}

// The options (-o, --image) and arguments ([SCHEME], [FILE]) of a program's
// usage lines: the lines from "Usage:" up to the first empty one.
std::set<std::string> UsageWords(const std::string& program) {
  const RunResult help = RunCommand(program + " --help");
  EXPECT_EQ(help.status, 0) << help.output;
  const std::string usage = help.output.substr(0, help.output.find("\n\n"));
  std::set<std::string> words = Matches(usage, "[\\[ ](--?[a-z]+)");
  for (const std::string& argument : Matches(usage, "(\\[[A-Z]+\\])")) words.insert(argument);
  return words;
}

TEST(ReferenceTest, TheReferenceGivesEveryOptionOfTheCommandLines) {
  const std::string reference = ReadTestFile(kReference);
  for (const std::string& program :
       {std::string(TOME_BUILD_DIR) + "/tome", std::string(TOMEBIND_PATH)}) {
    const std::set<std::string> words = UsageWords(program);
    ASSERT_GT(words.size(), 1u) << program;
    for (const std::string& word : words)
      EXPECT_TRUE(NamesWord(reference, word)) << "the Reference lacks " << word << " of " << program;
  }
}

// A wrong command line (an option tome does not know, two documents) ends
// with an exit status that the Reference's table of exit codes and tome(1)'s
// EXIT STATUS both list.
TEST(ReferenceTest, TheReferenceAndTheManualPageListTheExitStatusOfAWrongCommandLine) {
  const std::string tome = std::string(TOME_BUILD_DIR) + "/tome";
  const std::string reference = ReadTestFile(kReference);
  const std::string page = ReadTestFile(std::string(TOME_SOURCE_DIR) + "/docs/man/tome.1");
  const std::string exitStatus = page.substr(page.find(".SH EXIT STATUS"));
  for (const char* arguments : {"--no-such-option", "one.txt two.txt"}) {
    const RunResult result = RunCommand(tome + " " + arguments);
    ASSERT_GT(result.status, 0) << arguments;
    const std::string code = std::to_string(result.status);
    EXPECT_NE(reference.find("│ " + code + " "), std::string::npos)
        << "the Reference's exit codes lack " << code << " (tome " << arguments << ")";
    EXPECT_NE(exitStatus.find(".B " + code + "\n"), std::string::npos)
        << "tome(1) lacks exit status " << code << " (tome " << arguments << ")";
  }
}

}  // namespace
}  // namespace tome
