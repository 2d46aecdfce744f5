/*
 * Runs the board's upkeep in one go from a settings file. The file is parsed strictly into one
 * struct before anything changes; then the followed lists are updated, the boards probed, the long
 * dead pruned and the exports written, in that order, since each step works on what the one before
 * left on file. The steps print into string streams, and the last line of each goes into one
 * summary for the log and the caller. Trouble with the sources or the probe does not stop the
 * later steps, and its exit code is kept for the end.
 */
#include "listtool/refresh.h"

#include <sysexits.h>
#include <unistd.h>

#include <charconv>
#include <sstream>

#include "listtool/board_log.h"
#include "listtool/cp437_text.h"
#include "listtool/list_tool.h"
#include "listtool/import_update.h"
#include "listtool/probe_command.h"
#include "listtool/source_sync.h"
#include "listtool/prune.h"
#include "platform/pc/bounded_read.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/strict_modes.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::listtool {
namespace {

constexpr std::size_t kSettingsLimit = 64 * 1024;

// Takes a carriage return off the back as well, so a settings file with CRLF line ends reads the
// same as one with plain newlines.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Takes the text only when all of it is one number from lo to hi: "10s" fails because the parse
// ends before the text does, and an empty text fails too. On failure *value keeps what it had,
// which the caller relies on for its defaults.
bool Number(std::string_view text, int lo, int hi, int* value) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || n < lo || n > hi) return false;
  *value = n;
  return true;
}

struct ExportFormat {
  std::string_view name;
  Format format;
  std::string_view file;
};

// Serves both ways: the words the exports setting accepts and the file name each format is written
// under. A new format needs a row here, and its word in the error text of the exports setting.
constexpr ExportFormat kFormats[] = {
    {"html", Format::kHtml, "bbslist.html"},   {"json", Format::kJson, "bbslist.json"},
    {"syncterm", Format::kSyncterm, "bbslist.lst"}, {"csv", Format::kCsv, "bbslist.csv"},
    {"text", Format::kText, "bbslist.txt"},
};

// The last line of what a command printed.
std::string LastLine(const std::string& text) {
  // The trailing newlines go first, or the last line would be the empty one after them: "a\nb\n"
  // gives "b". A text without a newline is given back whole, an empty one as empty.
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const std::size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

ProbeLimits ProbeLimitsOf(const RefreshSettings& s) {
  // What is not set here keeps the defaults of ProbeLimits; stopFd is filled in by ProbeList
  // itself.
  ProbeLimits limits;
  limits.jobs = s.jobs;
  limits.timeout = std::chrono::seconds(s.timeoutSeconds);
  limits.allowPrivate = s.allowPrivate;
  return limits;
}

}  // namespace

std::string ExportFileName(Format format) {
  for (const ExportFormat& f : kFormats)
    if (f.format == format) return std::string(f.file);
  // Reached for a format without a row in the table, such as kGuide, which is read but not
  // exported.
  return "bbslist";
}

// Stops at the first bad line and names it. The settings read up to there are still in the result,
// so a caller must look at error before using them.
SettingsRead ParseRefreshSettings(std::string_view text, std::string_view fileName) {
  SettingsRead read;
  RefreshSettings& s = read.settings;
  bool exportsGiven = false;
  std::string board;
  int number = 0;
  // Holds number by reference, so the message names the line being read; it answers a copy of
  // read, which lets each check end in one return.
  auto fail = [&](const std::string& why) {
    read.error = std::string(fileName) + " line " + std::to_string(number) + ": " + why;
    return read;
  };
  std::istringstream in{std::string(text)};
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string_view line = Trimmed(raw);
    // A '#' starts a comment only at the front of a line: "jobs = 16 # few" has the value "16 #
    // few", which is refused as a number.
    if (line.empty() || line.front() == '#') continue;
    // Split at the first '=', so a value may hold more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("not key = value");
    const std::string key(Trimmed(line.substr(0, eq)));
    const std::string_view value = Trimmed(line.substr(eq + 1));
    if (key == "board") {
      board = value;
    } else if (key == "export_dir") {
      s.exportDir = value;
    } else if (key == "exports") {
      // Remembers that the key was there at all: "exports =" with nothing after it means no
      // exports, while a file without the key gets the three default ones.
      exportsGiven = true;
      s.exports.clear();
      std::istringstream words{std::string(value)};
      for (std::string word; words >> word;) {
        bool known = false;
        for (const ExportFormat& f : kFormats)
          if (f.name == word) s.exports.push_back(f.format), known = true;
        if (!known) return fail("exports: unknown format '" + word + "' (html, json, syncterm, csv, text)");
      }
    } else if (key == "board_name") {
      if (FirstBadUtf8(std::string(value))) return fail("board_name is not UTF-8");
      const Cp437Conversion name = Utf8ToCp437(std::string(value));
      if (name.unmappable) return fail("board_name holds a character code page 437 cannot hold");
      // An empty value leaves boardName as it was; while that is unset, ExportList is told that no
      // name was given.
      if (!value.empty()) s.boardName = name.cp437;
    } else if (key == "syncterm_internet_only") {
      if (value != "yes" && value != "no") return fail("syncterm_internet_only is yes or no");
      s.internetOnly = value == "yes";
    } else if (key == "prune_down_days") {
      // Reset first, so that a later empty line turns pruning off again after an earlier one gave
      // a number.
      s.pruneDownDays = -1;
      if (!value.empty() && !Number(value, 1, 36500, &s.pruneDownDays))
        return fail("prune_down_days takes a number from 1 to 36500, or nothing");
    } else if (key == "allow_private") {
      if (value != "yes" && value != "no") return fail("allow_private is yes or no");
      s.allowPrivate = value == "yes";
    } else if (key == "jobs") {
      if (!Number(value, 1, 1024, &s.jobs)) return fail("jobs takes a number from 1 to 1024");
    } else if (key == "timeout") {
      if (!Number(value, 1, 3600, &s.timeoutSeconds)) return fail("timeout takes a number from 1 to 3600");
    } else {
      return fail("unknown setting '" + key + "'");
    }
  }
  number = 0;
  if (board.empty()) {
    read.error = std::string(fileName) + ": no board = DIRECTORY (the list's directory)";
    return read;
  }
  // A directory, whether or not it is there yet: the list is in it.
  if (board.back() != '/' && board.back() != '\\') board += '/';
  // Used as a prefix for file names, so it has to end in a separator: /srv/bbs/dialdex has become
  // /srv/bbs/dialdex/, and a value that ended in one is unchanged.
  s.dataDir = board;
  if (!exportsGiven) s.exports = {Format::kHtml, Format::kJson, Format::kSyncterm};
  // The directory is asked for only when something will be written there.
  if (!s.exports.empty() && s.exportDir.empty()) {
    read.error = std::string(fileName) + ": no export_dir = DIRECTORY for the exports";
    return read;
  }
  return read;
}

int Refresh(const std::string& settingsFile, const SourceSettingsReader& readSources, std::ostream& out,
            std::ostream& err) {
  // Read once; the run goes by what it said at the start.
  const platform::BoundedFile file = platform::ReadBoundedFile(settingsFile, kSettingsLimit);
  if (file.result != 0) platform::RunError(file.result, "read", settingsFile);
  const SettingsRead read = ParseRefreshSettings(file.bytes, settingsFile);
  // When the file is too long and has a bad line as well, the length is what is told.
  if (!read.error.empty() || file.tooLong) {
    err << "dialdex-list: " << (file.tooLong ? settingsFile + ": longer than 64 KiB" : read.error) << '\n';
    return EX_CONFIG;
  }
  const RefreshSettings& s = read.settings;
  // The board's directory is trusted as the other commands trust theirs.
  if (int e = platform::EnforceStrictModes({platform::TrustedPrefixDirectory(s.dataDir)}); e != 0) return e;
  UseBoardLog(s.dataDir, true);

  // A directory the exports cannot go to stops the run before it changes
  // anything.
  if (!s.exports.empty()) {
    if (platform::DosResult e = platform::CheckDirectory(s.exportDir); e != 0)
      platform::RunError(e, "write", s.exportDir + "/", "the exports' directory");
    // Making a file in a directory takes both write and search permission on it.
    if (::access(s.exportDir.c_str(), W_OK | X_OK) != 0)
      platform::RunError(platform::DosErrorOf(errno), "write", s.exportDir + "/", "the exports' directory");
  }

  std::string summary;
  // Kept aside and not returned: a source that cannot be read still leaves a list worth probing
  // and exporting.
  int sourcesCode = 0;
  if (const SourceSettingsRead sources = readSources(s.dataDir); !sources.error.empty()) {
    err << "dialdex-list: " << sources.error << '\n';
    sourcesCode = sources.code != 0 ? sources.code : EX_CONFIG;
    summary = "sources not read; ";
  } else if (!sources.values.empty()) {
    std::ostringstream updated;
    sourcesCode = UpdateFromSourceSettings(s.dataDir, sources.values, kDefaultGoneDays, updated, err);
    summary = "sources: " + LastLine(updated.str()) + "; ";
  }

  std::ostringstream probed;
  // No progress bar, as the output goes to a string. The results are on file when this returns, so
  // the prune and the exports below see them.
  const int probeCode =
      ProbeList(s.dataDir, ProbeLimitsOf(s), false, probed, err);
  summary += LastLine(probed.str());

  // -1 means no prune. The code is dropped because Prune answers 0 on every path; its removals are
  // on file before the exports are made.
  if (s.pruneDownDays > 0) {
    std::ostringstream pruned;
    (void)Prune(s.dataDir, s.pruneDownDays, true, pruned);
    summary += "; " + LastLine(pruned.str());
  }

  // Every export made first, then each replaced whole: a failed one leaves
  // the files as they were.
  std::vector<std::pair<std::string, std::string>> files;
  for (Format format : s.exports) {
    ToolOptions o;
    o.command = Command::kExport;
    o.format = format;
    o.dataDir = s.dataDir;
    // The setting narrows the SyncTERM list alone; the other formats keep their Modem entries.
    o.internetOnly = s.internetOnly && format == Format::kSyncterm;
    o.boardNameGiven = s.boardName.has_value();
    o.boardName = s.boardName.value_or("");
    std::ostringstream text;
    // Returns before any export file is replaced and before the summary is logged; what the
    // update, the probe and the prune wrote stays.
    if (int code = ExportList(o, text, err); code != 0) return code;
    files.emplace_back(s.exportDir + "/" + ExportFileName(format), text.str());
  }
  std::string written;
  for (const auto& [path, bytes] : files) {
    if (platform::DosResult e = platform::ReplaceHostFile(path, bytes); e != 0) platform::RunError(e, "write", path);
    written += " " + path.substr(path.rfind('/') + 1);
  }
  if (!files.empty()) summary += "; wrote" + written + " in " + s.exportDir;
  platform::LogEvent("refresh: " + summary);
  out << summary << '\n';
  // The probe's code goes first: with 65 from the probe and 69 from the sources, the run answers
  // 65.
  return probeCode != 0 ? probeCode : sourcesCode;
}

}  // namespace dialdex::listtool
