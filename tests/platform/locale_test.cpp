#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal_caps.h"

namespace tome {
namespace {

// Sets one environment variable for the test's length, putting back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LocaleTest, TheEnvironmentsLocaleSaysWhetherTheTerminalTakesUtf8) {
  struct Case {
    const char* lcAll;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", true},           // installed, its codeset UTF-8
      {"C", false},                // installed, ASCII
      {"POSIX", false},            //
      {"xx_YY.UTF-8", true},       // not installed: by its name
      {"xx_YY.utf8", true},        //
      {"xx_YY.ISO-8859-1", false}  //
  };
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    ScopedVariable all("LC_ALL", c.lcAll);
    EXPECT_EQ(LocaleIsUtf8(), c.utf8) << c.lcAll;
    // The process's own locale is not changed by asking.
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before) << c.lcAll;
  }
}

}  // namespace
}  // namespace tome
