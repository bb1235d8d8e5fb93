// tome --help (or -h) and --version: the answer on standard output, exit code 0, and
// the terminal untouched (no byte but the answer's reaches it). A command line
// tome cannot take is refused the same way, on standard error, exit code 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace tome::e2e {
namespace {

// Runs the built tome binary with a table of command lines and checks exit status and text. The
// information options run twice, once on a pseudo-terminal, where escape bytes and changed
// terminal modes would show, and once through a shell pipe with no terminal on input or output.
// Refused command lines run on the pseudo-terminal only, and their whole output is compared. Each
// table row becomes a test of its own through the shared CommandLineTest fixture.
struct OptionCase {
  const char* name;
  const char* option;
  const char* firstLine;
};

// A test of tome's command line, skipped where tome is not built.
template <typename Case>
class CommandLineTest : public ::testing::TestWithParam<Case> {
 protected:
  // GoogleTest does not run the test body after a skip in SetUp, so the bodies can launch TOME_BIN
  // without checking for it again.
  void SetUp() override {
    if (access(TOME_BIN, X_OK) != 0) GTEST_SKIP() << "tome is not built";
  }
};

using InformationOptionTest = CommandLineTest<OptionCase>;

TEST_P(InformationOptionTest, AnswersOnATerminalWithoutTouchingTheScreen) {
  PtySession session({TOME_BIN, GetParam().option});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForEnd());
  ASSERT_TRUE(WIFEXITED(session.status()));
  EXPECT_EQ(WEXITSTATUS(session.status()), 0);
  const std::string& out = session.Output();
  // The match must start at position 0, so nothing may come before the answer, while the text
  // after the first line is free. The terminal turns the program's LF into CR LF, hence the "\r\n"
  // here and the bare "\n" in the pipe test.
  EXPECT_EQ(out.rfind(std::string(GetParam().firstLine) + "\r\n", 0), 0u) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << "escape sequences sent";
  // Echo and line-wise input are among these local flags; a raw mode left on after the exit would
  // make them differ.
  EXPECT_EQ(session.Modes().c_lflag, session.modesAtStart().c_lflag);
}

TEST_P(InformationOptionTest, AnswersOnStandardOutputWithoutATerminal) {
  // popen redirects only standard output, so the shell takes the terminal away from input and
  // joins standard error to the pipe.
  std::string command = std::string(TOME_BIN) + " " + GetParam().option + " </dev/null 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // pclose gives the shell's wait status, which carries tome's exit code.
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out.rfind(std::string(GetParam().firstLine) + "\n", 0), 0u) << out;
}

INSTANTIATE_TEST_SUITE_P(Options, InformationOptionTest,
                         ::testing::Values(OptionCase{"help", "--help", "Usage: tome [SCHEME] [FILE]"},
                                           OptionCase{"h", "-h", "Usage: tome [SCHEME] [FILE]"},
                                           OptionCase{"version", "--version", "tome " TOME_VERSION}),
                         [](const auto& info) { return std::string(info.param.name); });

// The message is the first line only; the test adds the usage hint that follows each refusal.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

using RefusedCommandLineTest = CommandLineTest<RefusedCase>;

TEST_P(RefusedCommandLineTest, SaysWhatIsWrongWithoutTouchingTheScreen) {
  std::vector<std::string> command = {TOME_BIN};
  command.insert(command.end(), this->GetParam().args.begin(), this->GetParam().args.end());
  PtySession session(command);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitForEnd());
  ASSERT_TRUE(WIFEXITED(session.status()));
  EXPECT_EQ(WEXITSTATUS(session.status()), 2);
  const std::string& out = session.Output();
  EXPECT_EQ(out, std::string(GetParam().message) + "\r\n(tome --help shows the usage)\r\n");
}

// A leading 3 counts as the scheme, so "3 a.txt b.txt" is refused for its two documents. For
// "--colour 3" the message names the option alone.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedCommandLineTest,
    ::testing::Values(RefusedCase{"UnknownOption", {"-x"}, "tome: unknown option -x"},
                      RefusedCase{"UnknownLongOption", {"--colour", "3"},
                                  "tome: unknown option --colour"},
                      RefusedCase{"TwoDocuments", {"a.txt", "b.txt"},
                                  "tome: one document at a time"},
                      RefusedCase{"ThreeDocuments", {"a.txt", "b.txt", "c.txt"},
                                  "tome: one document at a time"},
                      RefusedCase{"SchemeAndTwoDocuments", {"3", "a.txt", "b.txt"},
                                  "tome: one document at a time"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tome::e2e
