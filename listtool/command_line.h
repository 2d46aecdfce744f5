#pragma once
// dialdex-list's command line.
#include <string>

namespace dialdex::listtool {

enum class Command { kExport, kImport, kCheck, kProbe, kPrune, kRefresh };
enum class Format { kText, kJson, kCsv, kHtml, kSyncterm, kGuide };

struct ToolOptions {
  Command command = Command::kCheck;
  Format format = Format::kText;
  bool boardNameGiven = false;
  std::string boardName;  // CP437, converted from the command line's UTF-8
  std::string file;       // import: the file to read, "-" for standard input; refresh: the settings
  std::string dataDir;    // joined to DIALDEX.DAT as the door joins it
  bool update = false;    // import: entries on file by name take the file's changes
  int jobs = 16;          // probe: connections at once
  int timeoutSeconds = 10;  // probe: per board
  int bannerWaitMs = 300;   // probe: reading after the connection
  bool allowPrivate = false;  // probe: loopback, private and other non-public addresses too
  std::string dnsServer;    // probe: ip[:port] asked for names (a test aid)
  int downDays = -1;      // prune: required
  bool apply = false;     // prune: remove, not only list
  bool internetOnly = false;  // export --format syncterm: no Modem entries
  std::string slbbs;      // the host's directory from SLBBS, as the door finds it
  std::string source;     // import: the source the entries come from (a name the sysop gives)
  int goneDays = 14;      // import --update --source: entries the source no longer lists go after N days
  std::string match;      // import: only entries whose name, location or software hold it are added
  bool allSources = false;  // import --all-sources: every source of the board's settings
};

struct ParsedCommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError } action = Action::kUsageError;
  ToolOptions options;
  std::string error;  // for kUsageError: what was wrong, empty when getopt said it already
};

// Options may stand anywhere; "--" ends them.
ParsedCommandLine ParseCommandLine(int argc, char** argv);

std::string UsageText();

}  // namespace dialdex::listtool
