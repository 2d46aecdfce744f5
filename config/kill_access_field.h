#pragma once
// dialdex-config keeps the sysop at "Access to Kill Entry" until it holds a
// level: a setting the door cannot read as one would close the list to
// every caller but an entry's enterer and sysop.
#include <string_view>

#include "config/config_editor.h"

namespace dialdex::config {

inline constexpr std::string_view kKillAccessNote = "Access to Kill Entry must be a number from 0 to 32767.";

// True when the field just edited may stand. For the kill access field a
// value that is no level puts kKillAccessNote on row 24 and answers false
// (the field is edited again); a level clears the note.
bool FieldMayStand(platform::Crt& crt, const ConfigField& field, std::string_view value);

}  // namespace dialdex::config
