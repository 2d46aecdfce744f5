/*
 * Turns the kill access text into a level, and logs a warning when it is not one.
 */
#include "door/kill_access_setting.h"

#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"
#include "toolkit/kill_access.h"

namespace dialdex::door {
namespace {

std::string KillAccessWarning(std::string_view text) {
  return "warning: kill access \"" + platform::VisibleText(text) +
         "\" in DIALDEX.CFG is not a number 0-32767: no caller may edit or kill entries by access level";
}

}  // namespace

std::optional<std::int16_t> KillAccessFromSetting(std::string_view text) {
  const std::optional<std::int16_t> level = toolkit::KillAccessLevel(text);
  // Tests whether there is a level, not its value: a level of 0 is valid and passes without a
  // warning.
  if (!level) platform::LogEvent(KillAccessWarning(text));
  return level;
}

}  // namespace dialdex::door
