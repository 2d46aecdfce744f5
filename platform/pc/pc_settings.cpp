#include "platform/pc/pc_settings.h"

namespace dialdex::platform {
namespace {

PcSettings& Installed() {
  static PcSettings settings;
  return settings;
}

}  // namespace

std::string Variable(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup ? lookup(name) : nullptr;
  return value != nullptr ? value : "";
}

PcSettings ReadPcSettings(const EnvironmentLookup& lookup) {
  PcSettings s;
  s.strictModes = Variable(lookup, "DIALDEX_STRICT_MODES");
  s.boardGroup = Variable(lookup, "DIALDEX_BOARD_GROUP");
  s.logFile = Variable(lookup, "DIALDEX_LOG");
  s.node = Variable(lookup, "DIALDEX_NODE");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("DIALDEX_DRIVE_") + letter;
    s.drives[static_cast<std::size_t>(letter - 'A')] = Variable(lookup, name.c_str());
  }
  s.launcherAddress = Variable(lookup, "DIALDEX_CALLER_ADDRESS");
  s.remoteAddr = Variable(lookup, "REMOTE_ADDR");
  s.remoteHost = Variable(lookup, "REMOTE_HOST");
  return s;
}

void InstallPcSettings(const PcSettings& settings) { Installed() = settings; }

const PcSettings& InstalledPcSettings() { return Installed(); }

void SetSysopLog(const std::string& file, const std::string& node) {
  Installed().logFile = file;
  Installed().node = node;
}

}  // namespace dialdex::platform
