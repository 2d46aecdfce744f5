#pragma once
// dialdex-list refresh: what a timer or cron runs for the board, in one
// command: update from the lists the board follows, probe every board, prune the long dead when the settings ask,
// and write the exports the settings name into their directory. Each run
// writes one line to the board's sysop log, and prune one per removal.
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "listtool/command_line.h"
#include "listtool/list_tool.h"

namespace dialdex::listtool {

// The settings file, key = value, '#' comments, the last of a key counts:
//   board = /srv/bbs/dialdex          the list's directory (its data prefix)
//   export_dir = /var/www/bbs         where the exports go
//   exports = html json syncterm      any of html, json, syncterm, csv, text
//   board_name = ...                  the page's title (default: found as export finds it)
//   syncterm_internet_only = yes      no Modem entries in the SyncTERM list
//   prune_down_days = 60              prune --apply; none: no prune
//   jobs = 16, timeout = 10           the probe's
//   allow_private = no                probe boards on the local network too
struct RefreshSettings {
  std::string dataDir;
  std::string exportDir;
  std::vector<Format> exports;
  std::optional<std::string> boardName;  // CP437
  bool internetOnly = true;
  int pruneDownDays = -1;
  int jobs = 16;
  int timeoutSeconds = 10;
  bool allowPrivate = false;
};

struct SettingsRead {
  RefreshSettings settings;
  std::string error;  // "FILE line 3: ...", empty when read
};

SettingsRead ParseRefreshSettings(std::string_view text, std::string_view fileName);

// The file named in an export directory for each format.
std::string ExportFileName(Format format);

// Reads the settings once, then probes, prunes and exports as they say; the
// summary line on `out` and in the log. Answers the exit code.
// The lists the board follows (its `source = ...` settings, found by
// `readSources`) are updated first, so the probe and the exports see them.
int Refresh(const std::string& settingsFile, const SourceSettingsReader& readSources, std::ostream& out,
            std::ostream& err);

}  // namespace dialdex::listtool
