#pragma once
// The session launcher's settings: one small key = value file. Every key has
// a default, so the file may be missing altogether.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/strict_modes.h"

namespace dialdex::launcher {

enum class CallerNameSource { kAlias, kRealName };

struct LauncherSettings {
  std::string boardName = "DIALDEX BBS";
  int nodeCount = 1;
  int statusFg = 15;
  int statusBg = 1;
  int waitMethod = 0;
  // Host flags shown set on the status line: any of S, A, C, N (for Nl), I.
  bool flagS = false, flagA = false, flagC = false, flagNl = false, flagI = false;
  CallerNameSource callerName = CallerNameSource::kAlias;
  int secondLevel = 0;   // for callers seen for the first time
  std::string hostDir;   // empty: <data dir>/HOST
  std::string monitorDir;  // empty: the host directory
  std::string dialdex;   // empty: the dialdex beside the launcher
  // Output charset for callers on a line (comm types 1 and 2): "cp437", "utf8", "terminal" (by the
  // terminal type the caller's program announces), or "locale" (leave it to
  // the locale, as for local sessions).
  std::string lineCharset = "cp437";
  // The sysop log, relative to the data directory; empty: no log.
  std::string logFile = "DIALDEX.LOG";
  // A caller who types nothing for this long is ended; 0: never.
  int idleMinutes = 10;
  // Strict modes: "yes", "no", or empty (yes); the board's group (its node
  // accounts) may write where the sysop does. Both reach the door through the
  // environment the launcher builds for it (door_environment.h); the
  // launcher's own environment decides neither.
  std::string strictModes;
  std::string boardGroup;
  // The door's own switches, "yes", "no", or empty (no): Add and Edit ask for an internet address
  // (DIALDEX_ASK_ADDRESS); the List command packs a SyncTERM dialing
  // directory beside the text list (DIALDEX_OFFER_SYNCTERM).
  std::string askAddress;
  std::string offerSyncterm;
  // "yes": the caller's line carries every byte as sent, so the transfer
  // driver need not escape control bytes (DIALDEX_CLEAN_LINE).
  std::string cleanLine;
  // "yes": the host re-encodes the line's bytes, so no download can pass
  // (DIALDEX_LINE_RECODES).
  std::string lineRecodes;
  // The dosadapt the adapter scripts run (DIALDEX_DOSADAPT); empty: the one
  // beside them, else PATH's.
  std::string dosadapt;
  // The lists this board follows (dialdex-list import --all-sources): each
  // `source = NAME LOCATION [FORMAT] [match TEXT]` line as written; the list
  // tool reads them.
  std::vector<std::string> sources;
};

// Every key the file may hold (docs/settings.md lists them); any other is
// refused.
inline constexpr std::array<std::string_view, 22> kSettingKeys = {
    "board_name",   "node_count",   "status_fg",      "status_bg",  "wait_method",  "flags",       "caller_name",
    "second_level", "host_dir",     "monitor_dir",    "dialdex",    "line_charset", "log_file",    "idle_minutes",
    "strict_modes", "board_group",  "ask_address",    "offer_syncterm", "clean_line", "line_recodes", "dosadapt",
    "source"};

struct SettingsResult {
  std::optional<LauncherSettings> settings;
  std::string error;  // one line, set when settings is empty
  int refusal = 0;    // the exit code when the file itself was refused (strict modes, two spellings)
};

// Parses key = value lines; '#' starts a comment line; blank lines are
// skipped. Unknown keys and bad values are errors.
SettingsResult ParseLauncherSettings(std::string_view text);

// Reads the file (at most 64 KiB, a regular file under the link rule, and
// under strict modes one only we and root can write); a missing file is an
// error only when required. Strict modes as `policy` has them (a policy with
// an error refuses the file); by default the program's.
SettingsResult ReadLauncherSettings(const std::string& path, bool required);
SettingsResult ReadLauncherSettings(const std::string& path, bool required, const platform::PolicyResult& policy);

// The settings of a node's data directory, as the launcher and the monitor
// both find them: the named file (which must exist), else
// dialdex-session.cfg in the data directory, else one in the working
// directory, else the defaults. The name matches without regard to case, as
// the door's names do; two spellings of it in one directory are refused.
// Strict modes as for ReadLauncherSettings.
SettingsResult FindLauncherSettings(const std::optional<std::string>& named, const std::string& dataDir);
SettingsResult FindLauncherSettings(const std::optional<std::string>& named, const std::string& dataDir,
                                    const platform::PolicyResult& policy);

// The strict-modes policy of a session: the settings' strict_modes and
// board_group alone (the launcher's environment decides nothing).
platform::PolicyResult SessionPolicy(const LauncherSettings& settings);

// The directories a session trusts besides DIALDEX.CFG: the data directory,
// the host and monitor directories, the door's directory and the log's
// (`logDir`, "" for none).
std::vector<platform::TrustedPath> SessionTrustedPaths(const LauncherSettings& settings, const std::string& dataDir,
                                                       const std::string& logDir);

// Strict modes for the launcher: DIALDEX.CFG (in one spelling, whatever the
// policy), the data directory, the host and monitor directories, the door's
// directory and the log's must pass (the policy of
// the environment, as the settings change it, which the door is then given).
// 0, or the refusal's exit code, reported.
[[nodiscard]] int CheckSessionPaths(const LauncherSettings& settings, const std::string& dataDir);

}  // namespace dialdex::launcher
