#pragma once
// What the DOS layer, the sysop log and strict modes are configured by. A
// program's main reads them once (ReadPcSettings, with its own look-up of the
// environment) and installs them before anything else runs; nothing below the
// mains looks at the environment. Without an installation: no log, strict
// modes on, no drive letters.
#include <array>
#include <functional>
#include <string>

namespace dialdex::platform {

// How a main answers "what is this variable": the value, or null when unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The value of `name`, "" when unset.
std::string Variable(const EnvironmentLookup& lookup, const char* name);

struct PcSettings {
  std::string strictModes;            // DIALDEX_STRICT_MODES: "yes", "no", "" (yes)
  std::string boardGroup;             // DIALDEX_BOARD_GROUP
  std::string logFile;                // DIALDEX_LOG: "" no log
  std::string node;                   // DIALDEX_NODE: "" shown as "-"
  std::array<std::string, 26> drives; // DIALDEX_DRIVE_A .. DIALDEX_DRIVE_Z
  // Where the caller calls from, for the log: the launcher's finding, then
  // what inetd or systemd left (caller_address.h).
  std::string launcherAddress;        // DIALDEX_CALLER_ADDRESS
  std::string remoteAddr, remoteHost; // REMOTE_ADDR, REMOTE_HOST
};

// The variables ReadPcSettings reads (a drive's as one pattern).
inline constexpr std::array<const char*, 8> kPcVariables = {
    "DIALDEX_STRICT_MODES", "DIALDEX_BOARD_GROUP", "DIALDEX_LOG", "DIALDEX_NODE", "DIALDEX_DRIVE_<LETTER>",
    "DIALDEX_CALLER_ADDRESS", "REMOTE_ADDR", "REMOTE_HOST"};

PcSettings ReadPcSettings(const EnvironmentLookup& lookup);

// The program's settings from here on (a main calls it once; a test may
// again).
void InstallPcSettings(const PcSettings& settings);
const PcSettings& InstalledPcSettings();

// What the program was given for the log and its node (after install).
void SetSysopLog(const std::string& file, const std::string& node);

}  // namespace dialdex::platform
