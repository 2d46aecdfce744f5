#pragma once
// Following other boards' lists: a source is a name the sysop gives, a URL or
// a file, and the format its list is in. An update from it fetches the list
// whole (conditionally, for a URL: an unchanged list is not even read), reads
// it, and only then takes the list lock and applies it (import_update.h).
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "listtool/command_line.h"
#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

struct SourceSetting {
  std::string name;
  std::string location;  // http(s):// URL or a file
  Format format = Format::kJson;
  std::string match;  // "": add any entry
};

struct SourceSettingParse {
  std::optional<SourceSetting> setting;
  std::string error;
};

// One `source = ...` value of dialdex-session.cfg:
//   NAME LOCATION [json|csv|tbg] [match TEXT]
// (the format by default as import picks it: csv for a name ending in .csv,
// else json; TEXT is the rest of the line).
SourceSettingParse ParseSourceSetting(std::string_view value);

// The entries of `text` in `format` (json, csv or tbg).
ParsedEntries EntriesIn(Format format, std::string_view text);
std::string_view FormatName(Format format);

// import --update --source: fetches or reads the source, and updates the
// list from it. Prints what changed and a summary to `out`, a failure in one
// line to `err`; logs to the board's log. Answers the exit code: 0, 1 (entries
// refused, cut or left out), 65 (not the format), 69 (the fetch failed:
// nothing written).
// A location of "-" is read from `in`.
int UpdateFromSource(const std::string& dataDir, const SourceSetting& source, int goneDays, std::istream& in,
                     std::ostream& out, std::ostream& err);

// Every source in turn, each as UpdateFromSource; one that fails does not
// stop the rest. Answers the highest exit code. This is what a periodic
// refresh of the board calls.
int UpdateFromAllSources(const std::string& dataDir, const std::vector<SourceSetting>& sources, int goneDays,
                         std::ostream& out, std::ostream& err);

// The same from the `source = ...` values of the board's settings as written
// (SourceSettingsRead::values): a value that cannot be read stops the run
// before anything is fetched, with one line on `err` and exit 78.
int UpdateFromSourceSettings(const std::string& dataDir, const std::vector<std::string>& values, int goneDays,
                             std::ostream& out, std::ostream& err);

}  // namespace dialdex::listtool
