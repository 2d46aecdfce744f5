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
  const struct {
    const char* setting;
    std::optional<std::int16_t> level;
  } cases[] = {{"", std::nullopt}, {"1OO", std::nullopt}, {"-5", std::nullopt}, {"40", 40}, {"32768", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    std::remove(log.c_str());
    EXPECT_EQ(KillAccessFromSetting(c.setting), c.level);
    std::ifstream in(log);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    if (c.level) {
      EXPECT_EQ(text, "");
      continue;
    }
    const std::string warning = KillAccessWarning(c.setting);
    ASSERT_EQ(text.size() - text.find(": warning: kill access") - 2, warning.size() + 1) << text;
    EXPECT_NE(text.find(": " + warning + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  }
  unsetenv("DIALDEX_LOG");
  dialdex::test_support::ReloadPcSettings();
}

}  // namespace
}  // namespace dialdex::door
