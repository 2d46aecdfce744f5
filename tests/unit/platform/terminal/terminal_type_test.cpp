// The charset a caller's terminal type stands for, and DIALDEX_CHARSET
// handing the choice to it.
#include "support/program_settings.h"
#include "platform/terminal/terminal_type.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

using namespace dialdex::platform;

namespace {

TEST(TerminalType, LinuxEmulatorsTakeUtf8AndBbsTerminalsCp437) {
  struct Case {
    const char* type;
    Charset want;
  };
  // Upper-case rows such as "XTERM" and "ANSI" pin that letter case does not matter; the empty
  // type and "network" pin CP437 as the fallback.
  const Case cases[] = {
      {"xterm-256color", Charset::kUtf8}, {"XTERM", Charset::kUtf8},         {"linux", Charset::kUtf8},
      {"screen.xterm-256color", Charset::kUtf8}, {"tmux-256color", Charset::kUtf8}, {"VT100", Charset::kUtf8},
      {"rxvt-unicode", Charset::kUtf8},   {"putty", Charset::kUtf8},         {"ANSI", Charset::kCp437},
      {"ansi-bbs", Charset::kCp437},      {"PCANSI", Charset::kCp437},       {"syncterm", Charset::kCp437},
      {"", Charset::kCp437},              {"network", Charset::kCp437},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetForTerminalType(c.type), c.want) << c.type;
}

// Sets a variable for the test's time, and puts back what was there.
class EnvSet {
 public:
  EnvSet(const char* name, const char* value) : name_(name) {
    // Copied before the change, because setenv or unsetenv may invalidate the pointer getenv
    // returned. A variable that was unset leaves old_ empty, which differs from one set to "".
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvSet() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  // A copy would put the old value back a second time, at the end of its own life.
  EnvSet(const EnvSet&) = delete;
  EnvSet& operator=(const EnvSet&) = delete;

 private:
  // Kept as a pointer, so the name must outlive the object; the callers here pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TerminalType, DecidesOnlyWhenDialdexCharsetSaysTerminal) {
  // LC_ALL and LC_CTYPE outrank LANG, so both are unset to let LANG decide. The guard named forced
  // also undoes the plain setenv and unsetenv calls below.
  const EnvSet all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr), lang("LANG", "C.UTF-8"), forced("DIALDEX_CHARSET", nullptr);
  setenv("DIALDEX_CHARSET", "terminal", 1);
  EXPECT_TRUE(CharsetFollowsTerminal(dialdex::test_support::TerminalSettingsNow()));
  EXPECT_EQ(CharsetOf(dialdex::test_support::TerminalSettingsNow(), "ANSI"), Charset::kCp437);
  EXPECT_EQ(CharsetOf(dialdex::test_support::TerminalSettingsNow(), "xterm"), Charset::kUtf8);
  setenv("DIALDEX_CHARSET", "cp437", 1);
  EXPECT_FALSE(CharsetFollowsTerminal(dialdex::test_support::TerminalSettingsNow()));
  // By its type alone xterm would get UTF-8, so CP437 here shows the setting winning.
  EXPECT_EQ(CharsetOf(dialdex::test_support::TerminalSettingsNow(), "xterm"), Charset::kCp437);
  unsetenv("DIALDEX_CHARSET");
  EXPECT_EQ(CharsetOf(dialdex::test_support::TerminalSettingsNow(), "ANSI"), Charset::kUtf8);  // the locale's
}

}  // namespace
