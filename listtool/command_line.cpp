/*
 * Turns argv into ToolOptions and an action, or into a usage error with its reason. The scanner
 * splits options from operands first, then TakeOption checks and stores each value, and
 * ParseCommandLine reads the command word and its operands. Which options fit together is judged
 * only after that, because options may stand before the command and the format's default depends
 * on the command and its file. A stored default looks the same as that value typed, so the names
 * of the options seen are kept in a list for these checks. The first check that fails decides the
 * message.
 */
#include "listtool/command_line.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "list/board_address.h"
#include "list/source_book.h"
#include "listtool/cp437_text.h"
#include "listtool/feed_fetch.h"
#include "platform/pc/data_prefix.h"
#include "toolkit/command_line.h"

namespace dialdex::listtool {
namespace {

constexpr char kDefaultRefreshSettings[] = "/etc/dialdex/dialdex-list.conf";

// Starts from a fresh result, so the options read before the mistake do not travel with the error.
ParsedCommandLine UsageError(std::string error) {
  ParsedCommandLine p;
  p.action = ParsedCommandLine::Action::kUsageError;
  p.error = std::move(error);
  return p;
}

// The match is exact and case-sensitive, and *format keeps its value when the name is unknown.
// Which formats a command can take is not decided here: ParseCommandLine refuses html for import,
// for example, once it knows the command.
bool ParseFormat(std::string_view text, Format* format) {
  if (text == "text") *format = Format::kText;
  else if (text == "json") *format = Format::kJson;
  else if (text == "csv") *format = Format::kCsv;
  else if (text == "html") *format = Format::kHtml;
  else if (text == "syncterm") *format = Format::kSyncterm;
  else if (text == "tbg") *format = Format::kGuide;
  else return false;
  return true;
}

bool EndsWithCsv(std::string_view file) {
  // Without this test the subtraction on the next line would wrap round for a name shorter than
  // four characters.
  if (file.size() < 4) return false;
  std::string tail(file.substr(file.size() - 4));
  // Folds ASCII capitals only, so BOARDS.CSV counts as CSV whatever the locale.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".csv";
}

// A whole decimal number within lo..hi.
bool ParseCount(const char* text, int lo, int hi, int* value) {
  const std::string_view t(text);
  // Nine digits at most keep the number at 999999999 or below, so std::stoi cannot overflow and
  // throw. Signs and blanks are not digits and are refused; leading zeros pass, so "007" is 7.
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const int n = std::stoi(std::string(t));
  if (n < lo || n > hi) return false;
  *value = n;
  return true;
}

// Seconds with at most three decimals, within 0..hi, as milliseconds.
bool ParseSeconds(std::string_view t, int hi, int* ms) {
  const std::size_t dot = t.find('.');
  const std::string_view whole = t.substr(0, dot), part = dot == std::string_view::npos ? "" : t.substr(dot + 1);
  const auto digits = [](std::string_view d) { return d.find_first_not_of("0123456789") == std::string_view::npos; };
  // Digits are needed on both sides of a dot, so ".5" and "2." are refused while "2" passes. Six
  // whole digits give at most 999999 * 1000 + 999 = 999999999 ms, which a 32-bit int holds.
  if (whole.empty() || whole.size() > 6 || !digits(whole) || part.size() > 3 || !digits(part) ||
      (dot != std::string_view::npos && part.empty()))
    return false;
  int value = std::stoi(std::string(whole)) * 1000;
  // Missing decimals count as zeros: "0.3" adds 300, and "1.25" becomes 1000 + 200 + 50 = 1250 ms.
  for (std::size_t i = 0; i < 3; ++i) value += (i < part.size() ? part[i] - '0' : 0) * (i == 0 ? 100 : i == 1 ? 10 : 1);
  // Compared in milliseconds, so that with hi = 60 the text "60.000" still passes and "60.001"
  // does not.
  if (value > hi * 1000) return false;
  *ms = value;
  return true;
}

// A literal address with an optional port, as c-ares takes a server:
// 127.0.0.1:5353 or [::1]:5353.
bool ParseDnsServer(std::string_view text, std::string* server) {
  // The scheme is put in front so that the list's own address parser can split host and port.
  const list::AddressParse parsed = list::ParseAddress("telnet://" + std::string(text));
  if (!parsed.address) return false;
  const std::string& host = parsed.address->host;
  // A host with other characters than digits and dots must hold a colon, as IPv6 does. This turns
  // away names such as localhost: a name server has to be reachable before names can be looked up.
  if (host.find_first_not_of("0123456789.") != std::string::npos && host.find(':') == std::string::npos) return false;
  // Port 53 is the standard one for DNS. A host with a colon is put in brackets, or its last group
  // could not be told from the port: ::1 without a port becomes [::1]:53.
  const std::string port = std::to_string(parsed.address->portGiven ? parsed.address->port : 53);
  *server = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
  return true;
}

// An option that takes a whole number: the range it must lie in and, as a pointer to member, the
// ToolOptions field it sets. One loop in TakeOption serves them all this way.
struct CountOption {
  const char* name;
  int lo, hi;
  int ToolOptions::*member;
};

// Each name also has to stand in kCommandLine, which tells the scanner about it. The lower bound 0
// of down-days matters: ToolOptions uses -1 for "not given", so 0 remains a value the user can ask
// for.
constexpr CountOption kCountOptions[] = {
    {"jobs", 1, 1024, &ToolOptions::jobs},
    {"timeout", 1, 3600, &ToolOptions::timeoutSeconds},
    {"down-days", 0, 36500, &ToolOptions::downDays},
    {"gone-days", 0, 36500, &ToolOptions::goneDays},
};

// An option without a value. Giving it sets the field to true, and nothing on the command line
// sets it back.
struct SwitchOption {
  const char* name;
  bool ToolOptions::*member;
};

constexpr SwitchOption kSwitchOptions[] = {
    {"update", &ToolOptions::update},
    {"apply", &ToolOptions::apply},
    {"allow-private", &ToolOptions::allowPrivate},
    {"internet-only", &ToolOptions::internetOnly},
    {"all-sources", &ToolOptions::allSources},
};

// The options the scanner hands back in its list of given ones. Help, version and --settings are
// not among them, as they come back in members of their own (ask and line.settings). A new entry
// needs its handling in TakeOption and a place in the table of commands in ParseCommandLine, which
// otherwise refuses it.
const toolkit::CommandLineSpec kCommandLine{
    "dialdex-list",
    "",  // the usage is UsageText(), written by the tool to its own streams
    "",
    true,
    false,
    {{"format", true, 'f'},
     {"board-name", true},
     {"update"},
     {"jobs", true},
     {"timeout", true},
     {"down-days", true},
     {"apply"},
     {"banner-wait", true},
     {"allow-private"},
     {"dns-server", true},
     {"internet-only"},
     {"source", true},
     {"gone-days", true},
     {"match", true},
     {"all-sources"}},
};

// Takes one option as given into the options; what was wrong with its value
// otherwise.
std::string TakeOption(const toolkit::GivenOption& g, ToolOptions& o, std::string& formatText) {
  const std::string& name = g.name;
  const char* value = g.value.c_str();
  // The tests from here on are independent, and a name that matches none of them ends as success
  // with nothing stored. When an option is in the list twice, the later value replaces the earlier
  // one.
  for (const SwitchOption& s : kSwitchOptions)
    if (name == s.name) o.*s.member = true;
  for (const CountOption& count : kCountOptions)
    if (name == count.name && !ParseCount(value, count.lo, count.hi, &(o.*count.member)))
      return "--" + name + " takes a number from " + std::to_string(count.lo) + " to " + std::to_string(count.hi);
  // Only kept as text for now: import picks its default from the file name, which is not known
  // yet, and a format given has to win over that default.
  if (name == "format") formatText = g.value;
  if (name == "banner-wait" && !ParseSeconds(g.value, 60, &o.bannerWaitMs))
    return "--banner-wait takes seconds from 0 to 60 (at most three decimals)";
  if (name == "dns-server" && !ParseDnsServer(g.value, &o.dnsServer)) return "--dns-server takes an IP address[:port]";
  if (name == "source") {
    if (!list::ValidSourceName(g.value)) return "a source name is 1 to 32 letters, digits, '.', '_' or '-'";
    o.source = g.value;
  }
  if (name == "match") {
    // FirstBadUtf8 returns an optional offset, so bad text at offset 0 still counts as found.
    if (FirstBadUtf8(g.value) || g.value.empty()) return "--match takes a text in UTF-8";
    o.match = g.value;
  }
  if (name == "board-name") {
    // Kept apart from the name itself, so that an empty --board-name still counts as given and is
    // refused with commands other than export.
    o.boardNameGiven = true;
    // Has to come before the conversion, which reports a stray byte as if it were a character and
    // would lead to the wrong message below.
    if (FirstBadUtf8(g.value)) return "the board name is not UTF-8";
    Cp437Conversion board = Utf8ToCp437(g.value);
    if (board.unmappable)
      return "the board name holds " + CodePointName(*board.unmappable) + ", a character code page 437 cannot hold";
    o.boardName = board.cp437;
  }
  return "";
}

}  // namespace

// The ranges and defaults in this text are written out by hand. They repeat kCountOptions,
// kDefaultRefreshSettings and the initial values in ToolOptions (16 jobs, 10 seconds, 14 days), so
// a change there has to be made here too.
std::string UsageText() {
  return "Usage: dialdex-list export [--format text|json|csv|html|syncterm] [--board-name NAME]\n"
         "                          [--internet-only] [DATA-PREFIX]\n"
         "       dialdex-list import [--format json|csv|tbg] [--update] [--source NAME] [--gone-days N]\n"
         "                           [--match TEXT] FILE|URL [DATA-PREFIX]\n"
         "       dialdex-list import --all-sources [--gone-days N] [DATA-PREFIX]\n"
         "       dialdex-list check [DATA-PREFIX]\n"
         "       dialdex-list probe [--jobs N] [--timeout S] [--banner-wait S]\n"
         "                          [--allow-private] [DATA-PREFIX]\n"
         "       dialdex-list prune --down-days N [--apply] [DATA-PREFIX]\n"
         "       dialdex-list refresh [--settings FILE]\n"
         "       dialdex-list --help | --version\n"
         "\n"
         "The list file is DATA-PREFIX followed by DIALDEX.DAT, as the door names it:\n"
         "the prefix is empty (the current directory), a directory, or ends with a\n"
         "separator.\n"
         "\n"
         "  export      write the list to standard output (text: the door's BBSLIST.TXT)\n"
         "  import      add the entries of FILE (\"-\": standard input) after the list's own\n"
         "  check       report what is wrong with the list file; change nothing\n"
         "  probe       connect to every board's address and record who answers (DIALDEX.RCH)\n"
         "  prune       list the boards not answering for N days; remove them with --apply\n"
         "  refresh     probe, prune and write the exports as the settings say (for a timer)\n"
         "\n"
         "  -f, --format FORMAT   export: text (default), json, csv, html or syncterm (a\n"
         "                        SyncTERM dialing directory);\n"
         "                        import: json, csv (default for a FILE ending in .csv) or\n"
         "                        tbg (the public telnet BBS guide's bbslist.csv)\n"
         "      --update          import: entries on file by name take the file's changes\n"
         "                        (entries entered on this board are never changed)\n"
         "      --source NAME     import: the entries are this source's; with --update only\n"
         "                        its entries change, and those it no longer lists go\n"
         "      --gone-days N     import: remove a source's entry N days after it left the\n"
         "                        source (default 14)\n"
         "      --match TEXT      import: add only entries whose name, location or software\n"
         "                        hold TEXT\n"
         "      --all-sources     import: update from every source of dialdex-session.cfg\n"
         "      --jobs N          probe: connections at once, 1-1024 (default 16)\n"
         "      --timeout S       probe: seconds per board for its name and connection,\n"
         "                        1-3600 (default 10)\n"
         "      --banner-wait S   probe: seconds a connected board's first line is waited\n"
         "                        for, 0-60 (default 0.3)\n"
         "      --allow-private   probe: connect to loopback, private and other addresses\n"
         "                        no public board has (refused by default)\n"
         "      --dns-server IP[:PORT]  probe: ask this name server (a test aid)\n"
         "      --down-days N     prune: boards that have not answered for N days\n"
         "      --apply           prune: remove them (the sysop log tells each removal)\n"
         "      --settings FILE   refresh: its settings (default /etc/dialdex/dialdex-list.conf)\n"
         "      --board-name NAME export: the board's name (default: from the host's CONFIG.SL2)\n"
         "      --internet-only   export --format syncterm: leave out the boards without an\n"
         "                        internet address (the Modem entries)\n"
         "  -h, --help            show this text and exit\n"
         "  -V, --version         show the version and exit\n"
         "\n"
         "Exit status: 0 done; 1 entries refused or cut, or problems found; 64 bad usage;\n"
         "65 FILE is not valid for its format, or a file beside the list is too large\n"
         "to read; a DOS error code when a file fails.\n";
}

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  ParsedCommandLine parsed;
  const toolkit::ScannedCommandLine scanned = toolkit::ScanCommandLine(kCommandLine, argc, argv);
  // Help and version return before TakeOption looks at a value, so a bad number beside them is not
  // reported from here.
  switch (scanned.ask) {
    case toolkit::ScannedCommandLine::Ask::kHelp: parsed.action = ParsedCommandLine::Action::kHelp; return parsed;
    case toolkit::ScannedCommandLine::Ask::kVersion: parsed.action = ParsedCommandLine::Action::kVersion; return parsed;
    case toolkit::ScannedCommandLine::Ask::kUsageError: return UsageError(scanned.error);
    case toolkit::ScannedCommandLine::Ask::kRun: break;
  }
  ToolOptions& o = parsed.options;
  std::string formatText;
  // Worked out for every command but used by refresh alone. Whether --settings was really typed is
  // noted separately below, so that the default path does not count as a misplaced option.
  const std::string settings = scanned.line.settings.value_or(kDefaultRefreshSettings);
  std::vector<std::string> given;  // long options seen but --format and --board-name, for which command takes them
  if (scanned.line.settings) given.push_back("--settings");
  for (const toolkit::GivenOption& g : scanned.line.given) {
    if (std::string why = TakeOption(g, o, formatText); !why.empty()) return UsageError(why);
    if (g.name != "format" && g.name != "board-name") given.push_back("--" + g.name);
  }

  // A copy that is used up from the front: first the command, then import's FILE, and what is left
  // can only be the data prefix.
  std::vector<std::string> words = scanned.line.operands;
  if (words.empty()) return UsageError("no command given");
  const std::string command = words.front();
  words.erase(words.begin());
  if (command == "export") o.command = Command::kExport;
  else if (command == "import") o.command = Command::kImport;
  else if (command == "check") o.command = Command::kCheck;
  else if (command == "probe") o.command = Command::kProbe;
  else if (command == "prune") o.command = Command::kPrune;
  else if (command == "refresh") o.command = Command::kRefresh;
  else return UsageError("unknown command '" + command + "'");

  // With --all-sources there is no FILE, so the next word is the data prefix. Otherwise "import
  // boards.json /srv/bbs" takes boards.json as the file and leaves /srv/bbs as the prefix.
  if (o.command == Command::kImport && !o.allSources) {
    if (words.empty()) return UsageError("import needs a FILE");
    o.file = words.front();
    words.erase(words.begin());
  }
  if (o.command == Command::kRefresh) {
    if (!words.empty()) return UsageError("refresh takes its board from --settings FILE");
    // The file field carries the settings path for refresh, as it carries the input for import.
    o.file = settings;
  }
  if (words.size() > 1) return UsageError("too many arguments");
  if (!words.empty()) o.dataDir = platform::DataPrefix(words.front());

  if (o.boardNameGiven && o.command != Command::kExport) return UsageError("--board-name is for export only");
  // Only a default, so it has to be set before --format is applied below. Standard input ("-") and
  // --all-sources, where the file is empty, come out as JSON.
  if (o.command == Command::kImport) {
    o.format = EndsWithCsv(o.file) ? Format::kCsv : Format::kJson;
  }
  if (!formatText.empty() && !ParseFormat(formatText, &o.format))
    return UsageError("unknown format '" + formatText + "'");
  if (o.command != Command::kExport && o.command != Command::kImport && !formatText.empty())
    return UsageError("--format is for export and import only");
  // Each option belongs to one command, and the first misplaced one in the list is reported. The
  // format must be final by now, because --internet-only depends on it.
  for (const std::string& option : given) {
    const bool fits = (option == "--update" && o.command == Command::kImport) ||
                      ((option == "--jobs" || option == "--timeout" || option == "--banner-wait" ||
                        option == "--allow-private" || option == "--dns-server") &&
                       o.command == Command::kProbe) ||
                      ((option == "--down-days" || option == "--apply") && o.command == Command::kPrune) ||
                      (option == "--internet-only" && o.command == Command::kExport && o.format == Format::kSyncterm) ||
                      (option == "--settings" && o.command == Command::kRefresh) ||
                      ((option == "--source" || option == "--gone-days" || option == "--match" ||
                        option == "--all-sources") && o.command == Command::kImport);
    // Here the command is right and only the format is wrong, so the general message below would
    // mislead.
    if (!fits && option == "--internet-only" && o.command == Command::kExport)
      return UsageError("--internet-only is for --format syncterm");
    if (!fits) return UsageError(option + " is not for " + command);
  }
  // Still -1 means that --down-days was not given; pruning has no default, while an explicit 0 is
  // accepted.
  if (o.command == Command::kPrune && o.downDays < 0) return UsageError("prune needs --down-days N");
  // The default for import is json or csv, so only an explicit --format can lead here.
  if (o.command == Command::kImport && (o.format == Format::kText || o.format == Format::kHtml ||
                                        o.format == Format::kSyncterm))
    return UsageError("import reads json, csv or tbg");
  if (o.command == Command::kExport && o.format == Format::kGuide) return UsageError("export writes no tbg");
  const auto has = [&](const char* option) { return std::find(given.begin(), given.end(), option) != given.end(); };
  // --gone-days is left out of this test on purpose: it is the one import option that may
  // accompany --all-sources.
  if (o.allSources && (has("--source") || has("--match") || has("--update") || !formatText.empty()))
    return UsageError("--all-sources takes each source's settings from dialdex-session.cfg");
  // The days count from when an entry left its source, so they need an update from a named source:
  // --source without --update is refused here.
  if (has("--gone-days") && !o.allSources && !(o.update && has("--source")))
    return UsageError("--gone-days is for import --update --source or --all-sources");
  if (IsFeedUrl(o.file) && o.source.empty()) return UsageError("a URL is read as a source: give it --source NAME");
  // The action starts as kUsageError and becomes kRun only here, after every check has passed.
  parsed.action = ParsedCommandLine::Action::kRun;
  return parsed;
}

}  // namespace dialdex::listtool
