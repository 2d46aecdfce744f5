/*
 * Turns one dialdex-list command line into one command run and an exit code. RunListTool parses
 * the arguments, checks the board's directory, and hands over to export, import, check, probe,
 * prune or refresh. What a command produces goes to `out` and its complaints to `err`, so an
 * export can be piped while its notes stay readable. The commands share no state in memory: each
 * loads the list and the files beside it from the data prefix afresh. Output is flushed and tested
 * before a finished command's code is returned.
 */
#include "listtool/list_tool.h"

#include <sysexits.h>
#include <unistd.h>

#include <ctime>
#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>

#include "list/bbs_list.h"
#include "list/text_list.h"
#include "list/address_book.h"
#include "list/board_status.h"
#include "list/probe_history.h"
#include "listtool/board_log.h"
#include "listtool/board_account.h"
#include "listtool/board_name.h"
#include "listtool/command_line.h"
#include "listtool/csv_format.h"
#include "listtool/html_page.h"
#include "listtool/import_update.h"
#include "listtool/import_input.h"
#include "listtool/import_log.h"
#include "listtool/json_format.h"
#include "listtool/list_check.h"
#include "listtool/list_import.h"
#include "listtool/probe_command.h"
#include "listtool/prune.h"
#include "listtool/refresh.h"
#include "listtool/feed_fetch.h"
#include "listtool/source_sync.h"
#include "list/reachability.h"
#include "list/syncterm_format.h"
#include "list/records_on_file.h"
#include "list/source_book.h"
#include "listtool/cp437_text.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/log_text.h"
#include "platform/pc/strict_modes.h"

namespace dialdex::listtool {
namespace {

constexpr char kProgram[] = "dialdex-list";
constexpr char kStdoutName[] = "standard output";

// A stream keeps its failed state, so this one test after the flush also catches a write that
// failed much earlier in the output. Without it an export cut short by a full disk would still
// answer 0.
void Flush(std::ostream& out) {
  out.flush();
  if (!out) platform::RunError(platform::dos_error::kShortWrite, "write", kStdoutName);
}

// Copies the entries out of the loaded list into a plain vector. GoneEntries needs the other
// reader, list::ReadList, and must name it in full, since the bare name means this one.
std::vector<list::BbsRecord> ReadList(const std::string& dataDir) {
  list::BbsList list;
  list::Load(list, dataDir);
  return std::vector<list::BbsRecord>(list.entries.begin(), list.entries.end());
}

// What the probes found of each board with an address, for the formats that
// show it.
std::vector<list::BoardStatus> StatusesOf(const std::string& dataDir, const std::vector<list::BbsRecord>& records,
                                          const std::vector<std::string>& addresses) {
  // Only the book and the history are taken here; lines passed over in either file are told by
  // Check.
  return list::StatusesFor(records, addresses, list::LoadReachability(dataDir).book, list::LoadHistory(dataDir).history,
                           std::time(nullptr));
}

}  // namespace

int ExportList(const ToolOptions& o, std::ostream& out, std::ostream& err) {
  std::string boardName = o.boardName;
  // Just the text list and the page print a board name, so the other formats never fail for want
  // of one. The test is whether a name was given, not whether boardName is empty.
  if (!o.boardNameGiven && (o.format == Format::kText || o.format == Format::kHtml)) {
    BoardNameLookup found = FindBoardName(o.dataDir, o.slbbs);
    if (!found.problem.empty()) {
      err << kProgram << ": " << platform::VisibleUtf8(found.problem) << "; give the name with --board-name\n";
      return 1;
    }
    // A note does not stop the export. It goes to `err` because `out` carries nothing but the
    // exported data.
    if (!found.note.empty()) err << kProgram << ": " << platform::VisibleUtf8(found.note) << "\n";
    boardName = found.name;
  }
  std::vector<list::BbsRecord> records = ReadList(o.dataDir);
  const list::AddressBookRead book = list::LoadAddressBook(o.dataDir);
  // An address book that cannot be read ends the export before a byte reaches `out`; single bad
  // lines in it are told below and the export goes on.
  if (!book.error.empty()) {
    err << kProgram << ": " << book.error << "; nothing exported\n";
    return EX_DATAERR;
  }
  for (const std::string& problem : book.problems) err << kProgram << ": " << problem << '\n';
  const std::vector<std::string> addresses = list::AddressesFor(book.book, records);
  switch (o.format) {
    case Format::kText: out << list::BuildTextList(records, boardName, addresses); break;
    case Format::kJson: out << ListToJson(records, addresses, StatusesOf(o.dataDir, records, addresses)); break;
    case Format::kCsv: out << ListToCsv(records, addresses); break;
    case Format::kSyncterm:
      out << list::ListToSyncterm(records, addresses, {o.internetOnly, StatusesOf(o.dataDir, records, addresses)});
      break;
    case Format::kGuide: break;  // refused by the command line
    case Format::kHtml: {
      // The page shows the list as the door's pages do, sorted by name.
      list::BbsList sorted;
      // The sort works on a copy, numbering entries from 1, so 1 to Count() covers them all. The
      // addresses made above follow the unsorted records, which is why addresses and statuses are
      // both made again from the sorted entries.
      sorted.entries = records;
      list::Sort(sorted, 1, static_cast<std::uint16_t>(sorted.Count()));
      const std::vector<std::string> shown = list::AddressesFor(book.book, sorted.entries);
      out << ListToHtml(sorted.entries, boardName,
                        {shown, StatusesOf(o.dataDir, sorted.entries, shown), std::time(nullptr)});
      break;
    }
  }
  Flush(out);
  return 0;
}

namespace {

// Three routes: all configured sources, an update from one named source, or a single file or URL
// read here. The first two do their own reading and reporting, and return from their own blocks.
int Import(const ToolOptions& o, const SourceSettingsReader& readSources, std::istream& in, std::ostream& out,
           std::ostream& err) {
  if (o.allSources) {
    const SourceSettingsRead settings = readSources(o.dataDir);
    if (!settings.error.empty()) {
      err << kProgram << ": " << settings.error << '\n';
      // A code of 0 beside an error means the reader named none, and EX_CONFIG stands in for it.
      return settings.code != 0 ? settings.code : EX_CONFIG;
    }
    const int code = UpdateFromSourceSettings(o.dataDir, settings.values, o.goneDays, out, err);
    Flush(out);
    return code;
  }
  // The input is passed on unread. An update without a source falls through, is read like a plain
  // import, and ends in the second `o.update` block.
  if (o.update && !o.source.empty()) {
    const int code = UpdateFromSource(o.dataDir, {o.source, o.file, o.format, o.match}, o.goneDays, in, out, err);
    Flush(out);
    return code;
  }
  std::string text;
  if (IsFeedUrl(o.file)) {
    // A plain import from a URL: fetched whole, unconditionally.
    FetchRequest request;
    request.url = o.file;
    FetchResult fetched = FetchFeed(request);
    if (fetched.kind != FetchResult::Kind::kBody) {
      err << kProgram << ": source " << o.source << ": " << o.file << ": " << fetched.error << "; nothing written\n";
      // A failed fetch has its own code, so a script can tell a source that is down from one whose
      // content is bad (EX_DATAERR).
      return EX_UNAVAILABLE;
    }
    text = std::move(fetched.body);
  } else {
    ImportInput input = ReadImportInput(o.file, in);
    if (!input.error.empty()) {
      err << kProgram << ": " << platform::VisibleUtf8(o.file) << ": " << input.error << "; nothing written\n";
      return EX_DATAERR;
    }
    text = std::move(input.text);
  }
  const ParsedEntries parsed = EntriesIn(o.format, text);
  // Parsing is all or nothing: an error here returns before the list has been touched, even if
  // some entries were read.
  if (!parsed.error.empty()) {
    err << kProgram << ": " << platform::VisibleUtf8(o.file) << ": not " << FormatName(o.format)
        << " of the list: " << platform::VisibleUtf8(parsed.error) << "; nothing written\n";
    return EX_DATAERR;
  }
  if (o.update) {
    UpdateOptions options;
    options.match = o.match;
    const UpdateOutcome outcome = UpdateEntries(o.dataDir, parsed.entries, options);
    // The source is "" because a named one has already returned above. The log comes before the
    // report, since Flush may end the program and the changes must be on record by then.
    LogUpdate(o.dataDir, "", o.file, outcome);
    for (const std::string& line : outcome.lines) out << platform::VisibleUtf8(line) << '\n';
    out << UpdateSummary(outcome) << '\n';
    Flush(out);
    return outcome.refused == 0 && outcome.cut == 0 && outcome.leftOut == 0 ? 0 : 1;
  }
  const ImportOutcome outcome = ImportEntries(o.dataDir, parsed.entries, {o.source, o.match});
  LogImport(o.dataDir, o.file, outcome, o.source);
  for (const std::string& line : outcome.lines) out << platform::VisibleUtf8(line) << '\n';
  out << ImportSummary(outcome) << '\n';
  Flush(out);
  // Entries passed over by the choice do not count against the run. With 12 read, 9 added and 3
  // not matching the code is 0; with 12 read, 10 added, one of them cut, and 2 refused it is 1.
  return outcome.refused == 0 && outcome.cut == 0 && outcome.leftOut == 0 ? 0 : 1;
}

// The entries their source no longer lists, in list order.
std::vector<std::string> GoneEntries(const std::string& dataDir, const list::SourceBook& sources) {
  std::vector<std::string> lines;
  std::int64_t size = 0;
  // With no board marked gone, or no list file, there is nothing to tell and the list is not read.
  if (std::none_of(sources.boards.begin(), sources.boards.end(), [](const auto& b) { return b.second.goneSince != 0; }) ||
      !platform::FindFirstFile(list::ListFileName(dataDir), &size))
    return lines;
  const list::AddressBook addresses = list::LoadAddressBook(dataDir).book;
  for (const list::BbsRecord& r : list::ReadList(dataDir).records) {  // a torn tail is check's to report
    // The marks are looked up by the name as the record stores it; conversion to UTF-8 is for the
    // printed line alone.
    const auto mark = sources.boards.find(r.name.Str());
    // A mark is not enough by itself: EntrySource must still find a source for the entry, or it is
    // passed over.
    if (mark == sources.boards.end() || mark->second.goneSince == 0 || !list::EntrySource(addresses, sources, r.name.Str()))
      continue;
    lines.push_back("\"" + Cp437ToUtf8(r.name.Str()) + "\": gone from source " + mark->second.source + " since " +
                    list::FormatDate(mark->second.goneSince));
  }
  return lines;
}

// Problems from all the files are gathered before anything is printed, so the "no problems found"
// line can only appear when every one of them had nothing to tell. The exit code follows the
// problems alone; gone entries leave it at 0.
int Check(const ToolOptions& o, std::ostream& out) {
  std::vector<std::string> problems = CheckListFile(o.dataDir);
  // The files beside the list: lines the tools would pass over.
  const list::AddressBookRead addresses = list::LoadAddressBook(o.dataDir);
  const list::ReachabilityRead reach = list::LoadReachability(o.dataDir);
  for (const std::string* e : {&addresses.error, &reach.error})
    if (!e->empty()) problems.push_back(*e);
  for (const std::string& p : addresses.problems) problems.push_back(p);
  for (const std::string& p : reach.problems) problems.push_back(p);
  for (const std::string& p : list::LoadHistory(o.dataDir).problems) problems.push_back(p);
  const list::SourceBookRead sources = list::LoadSourceBook(o.dataDir);
  if (!sources.error.empty()) problems.push_back(sources.error);
  for (const std::string& p : sources.problems) problems.push_back(p);
  for (const std::string& line : problems) out << line << '\n';
  if (problems.empty()) out << list::ListFileName(o.dataDir) << ": no problems found\n";
  // Not a fault of the files: entries on their way out, told meanwhile.
  for (const std::string& line : GoneEntries(o.dataDir, sources.book)) out << line << '\n';
  Flush(out);
  return problems.empty() ? 0 : 1;
}

// The commands that write the side files write them from what they read: one
// too large to read is refused whole rather than replaced by what is left.
int RefuseUnreadableSideFiles(const std::string& dataDir, std::ostream& err) {
  int code = 0;
  // The braced list holds strings of its own, which last through the loop though the read results
  // are gone. The loop does not stop at the first error, so each unreadable file is named in one
  // run.
  for (const std::string& error : {list::LoadAddressBook(dataDir).error, list::LoadReachability(dataDir).error,
                                    list::LoadSourceBook(dataDir).error}) {
    if (error.empty()) continue;
    err << kProgram << ": " << error << "; nothing done\n";
    code = EX_DATAERR;
  }
  return code;
}

}  // namespace

int RunListTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err,
                const SourceSettingsReader& readSources, const std::string& slbbs) {
  ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  // The host's directory comes from the caller, not from the arguments, and must be in place
  // before ExportList looks up the board name.
  parsed.options.slbbs = slbbs;
  switch (parsed.action) {
    case ParsedCommandLine::Action::kHelp:
      out << UsageText();
      Flush(out);
      return 0;
    case ParsedCommandLine::Action::kVersion:
      out << kProgram << ' ' << DIALDEX_VERSION << '\n';
      Flush(out);
      return 0;
    case ParsedCommandLine::Action::kUsageError:
      if (!parsed.error.empty()) err << kProgram << ": " << parsed.error << '\n';
      err << UsageText();
      return EX_USAGE;
    case ParsedCommandLine::Action::kRun: break;
  }
  const ToolOptions& o = parsed.options;
  const platform::TrustedPath board = platform::TrustedPrefixDirectory(o.dataDir);
  // Before anything is read or written, whatever the strict-modes policy:
  // root would leave files the board's account could not take over.
  const bool strict = platform::ProgramStrictPolicy().policy.enabled;
  if (const std::string why = ForeignBoardRefusal(board.path, strict, argc, argv); !why.empty())
    return platform::RefuseUntrusted(why);
  if (int e = platform::EnforceStrictModes({board}); e != 0) return e;
  // Prune is held to this even without apply. Export and check are not, so check can still report
  // the very file that stops the others.
  if (o.command == Command::kImport || o.command == Command::kProbe || o.command == Command::kPrune)
    if (int e = RefuseUnreadableSideFiles(o.dataDir, err); e != 0) return e;
  switch (o.command) {
    case Command::kExport: return ExportList(o, out, err);
    case Command::kRefresh: {
      const int code = Refresh(o.file, readSources, out, err);
      Flush(out);
      return code;
    }
    case Command::kImport: return Import(o, readSources, in, out, err);
    case Command::kCheck: return Check(o, out);
    case Command::kProbe: {
      // The bar only where a person watches: never in a pipe or a log.
      const bool progress = &out == &std::cout && isatty(STDOUT_FILENO) == 1;
      ProbeLimits limits;
      // An upper bound only: RunProbes takes at least 1 and stays within the descriptor limit.
      // With a limit of 1024, 10 descriptors open and 12 kept back, at most 1002 boards are probed
      // at once.
      limits.jobs = o.jobs;
      limits.timeout = std::chrono::seconds(o.timeoutSeconds);
      // At 0 a board counts as up the moment it connects, and its banner is not read.
      limits.bannerWait = std::chrono::milliseconds(o.bannerWaitMs);
      limits.allowPrivate = o.allowPrivate;
      limits.dnsServer = o.dnsServer;
      const int code = ProbeList(o.dataDir, limits, progress, out, err);
      Flush(out);
      return code;
    }
    case Command::kPrune: {
      if (o.apply) UseBoardLog(o.dataDir, false);  // its removals in the board's log, as an import's
      const int code = Prune(o.dataDir, o.downDays, o.apply, out);
      Flush(out);
      return code;
    }
  }
  // Every case above returns, so this is reached only by a command value that has no case.
  return EX_SOFTWARE;
}

}  // namespace dialdex::listtool
