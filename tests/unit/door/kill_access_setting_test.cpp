/*
 * Feeds setting texts to KillAccessFromSetting and checks the returned level together with the
 * exact sysop log text. The log is redirected through DIALDEX_LOG, with the settings reloaded
 * after each change to that variable.
 */
#include "door/kill_access_setting.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "support/program_settings.h"

namespace dialdex::door {
namespace {

// The door's rule for the kill access setting, with the sysop log it leaves.
TEST(KillAccessSetting, AnythingButALevelGivesNoLevelAndOneWarning) {
  test_support::TempDir temp{"unit"};
  const std::string log = temp / "DIALDEX.LOG";
  ASSERT_EQ(setenv("DIALDEX_LOG", log.c_str(), 1), 0);
  dialdex::test_support::ReloadPcSettings();
  const std::string tail = "\" in DIALDEX.CFG is not a number 0-32767: no caller may edit or kill entries by access level\n";
  // The escape byte in the last case must reach the log as the two characters ^[, not raw.
  const struct {
    const char* setting;
    std::optional<std::int16_t> level;
    std::string logged;  // after the line's time and program
  } cases[] = {
      {"", std::nullopt, "warning: kill access \"" + tail},
      {"1OO", std::nullopt, "warning: kill access \"1OO" + tail},
      {"-5", std::nullopt, "warning: kill access \"-5" + tail},
      {"40", 40, ""},
      {"32768", std::nullopt, "warning: kill access \"32768" + tail},
      {"4\x1b[2J", std::nullopt, "warning: kill access \"4^[[2J" + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // Without this, the accepted "40" would find the warnings of the cases before it.
    std::remove(log.c_str());
    EXPECT_EQ(KillAccessFromSetting(c.setting), c.level);
    std::ifstream in(log);
    // A log that was never created also reads as empty text here.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (c.logged.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    const std::size_t at = text.find("warning: ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), c.logged);
    // The first newline being the last character rules out a second warning.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  }
  unsetenv("DIALDEX_LOG");
  dialdex::test_support::ReloadPcSettings();
}

}  // namespace
}  // namespace dialdex::door
