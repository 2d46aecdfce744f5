/*
 * Decides whether the editor's loop may leave a field; settings other than kill access pass at
 * once and leave the screen untouched.
 */
#include "config/kill_access_field.h"

#include "toolkit/colour_roles.h"
#include "toolkit/kill_access.h"

namespace dialdex::config {

bool FieldMayStand(platform::Crt& crt, const ConfigField& field, std::string_view value) {
  if (field.value != &toolkit::DoorConfig::killAccess) return true;
  const bool level = toolkit::KillAccessLevel(value).has_value();
  crt.GotoXY(1, kQuestionRow);
  crt.TextColor(toolkit::kPlainText.text);
  crt.TextBackground(toolkit::kPlainText.background);
  // Cleared on both outcomes, so a note from an earlier refusal does not outlast it.
  crt.ClrEol();
  if (!level) crt.Write(kKillAccessNote);
  return level;
}

}  // namespace dialdex::config
