/*
 * Keeps one settings object for the whole process. ReadPcSettings only fills a fresh object from
 * the look-up; it takes effect when InstallPcSettings copies it over the shared one. SetSysopLog
 * changes two fields in place, so it must come after the install, which would overwrite them.
 */
#include "platform/pc/pc_settings.h"

#include <utility>

namespace dialdex::platform {
namespace {

PcSettings& Installed() {
  // Built on first use, so a reader that comes before any install finds empty strings.
  static PcSettings settings;
  return settings;
}

}  // namespace

std::string Variable(const EnvironmentLookup& lookup, const char* name) {
  // Calling an empty std::function throws, so without a look-up the variable counts as unset.
  const char* value = lookup ? lookup(name) : nullptr;
  return value != nullptr ? value : "";
}

PcSettings ReadPcSettings(const EnvironmentLookup& lookup) {
  static constexpr std::pair<const char*, std::string PcSettings::*> kFields[] = {
      {"DIALDEX_STRICT_MODES", &PcSettings::strictModes},  {"DIALDEX_BOARD_GROUP", &PcSettings::boardGroup},
      {"DIALDEX_LOG", &PcSettings::logFile},               {"DIALDEX_NODE", &PcSettings::node},
      {"DIALDEX_CALLER_ADDRESS", &PcSettings::launcherAddress}, {"REMOTE_ADDR", &PcSettings::remoteAddr},
      {"REMOTE_HOST", &PcSettings::remoteHost}};
  PcSettings s;
  for (const auto& [name, field] : kFields) s.*field = Variable(lookup, name);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("DIALDEX_DRIVE_") + letter;
    s.drives[static_cast<std::size_t>(letter - 'A')] = Variable(lookup, name.c_str());
  }
  return s;
}

void InstallPcSettings(const PcSettings& settings) { Installed() = settings; }

const PcSettings& InstalledPcSettings() { return Installed(); }

void SetSysopLog(const std::string& file, const std::string& node) {
  Installed().logFile = file;
  Installed().node = node;
}

}  // namespace dialdex::platform
