#include "listtool/list_tool.h"

#include <sysexits.h>
#include <unistd.h>

#include <iostream>
#include <iterator>
#include <string>

#include "list/bbs_list.h"
#include "list/text_list.h"
#include "list/address_book.h"
#include "listtool/board_account.h"
#include "listtool/board_name.h"
#include "listtool/command_line.h"
#include "listtool/csv_format.h"
#include "listtool/html_page.h"
#include "listtool/import_update.h"
#include "listtool/import_log.h"
#include "listtool/json_format.h"
#include "listtool/list_check.h"
#include "listtool/list_import.h"
#include "listtool/probe_command.h"
#include "listtool/prune.h"
#include "list/reachability.h"
#include "list/syncterm_format.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/strict_modes.h"

namespace dialdex::listtool {
namespace {

constexpr char kProgram[] = "dialdex-list";
constexpr char kStdoutName[] = "standard output";

void Flush(std::ostream& out) {
  out.flush();
  if (!out) platform::RunError(platform::dos_error::kShortWrite, "write", kStdoutName);
}

std::vector<list::BbsRecord> ReadList(const std::string& dataDir) {
  list::BbsList list;
  list::Load(list, dataDir);
  return std::vector<list::BbsRecord>(list.entries.begin(), list.entries.end());
}

int Export(const ToolOptions& o, std::ostream& out, std::ostream& err) {
  std::string boardName = o.boardName;
  if (!o.boardNameGiven && (o.format == Format::kText || o.format == Format::kHtml)) {
    BoardNameLookup found = FindBoardName();
    if (!found.problem.empty()) {
      err << kProgram << ": " << found.problem << "; give the name with --board-name\n";
      return 1;
    }
    if (!found.note.empty()) err << kProgram << ": " << found.note << "\n";
    boardName = found.name;
  }
  std::vector<list::BbsRecord> records = ReadList(o.dataDir);
  const list::AddressBookRead book = list::LoadAddressBook(o.dataDir);
  for (const std::string& problem : book.problems) err << kProgram << ": " << problem << '\n';
  const std::vector<std::string> addresses = list::AddressesFor(book.book, records);
  switch (o.format) {
    case Format::kText: out << list::BuildTextList(records, boardName, addresses); break;
    case Format::kJson: out << ListToJson(records, addresses); break;
    case Format::kCsv: out << ListToCsv(records, addresses); break;
    case Format::kSyncterm: out << list::ListToSyncterm(records, addresses); break;
    case Format::kHtml: {
      // The page shows the list as the door's pages do, sorted by name.
      list::BbsList sorted;
      sorted.entries = records;
      list::Sort(sorted, 1, static_cast<std::uint16_t>(sorted.Count()));
      out << ListToHtml(sorted.entries, boardName, list::AddressesFor(book.book, sorted.entries));
      break;
    }
  }
  Flush(out);
  return 0;
}

std::string ReadInput(const std::string& file, std::istream& in) {
  if (file == "-") {
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) platform::RunError(platform::dos_error::kReadPastEnd, "read", "standard input");
    return text;
  }
  platform::DosFile f;
  if (int e = f.OpenRead(file); e != 0) platform::RunError(e, "open", file);
  std::int64_t size = 0;
  if (int e = f.Size(&size); e != 0) platform::RunError(e, "read", file);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (int e = f.ReadExact(text.data(), text.size()); e != 0) platform::RunError(e, "read", file);
  if (int e = f.Close(); e != 0) platform::RunError(e, "close", file);
  return text;
}

int Import(const ToolOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string text = ReadInput(o.file, in);
  const ParsedEntries parsed = o.format == Format::kCsv ? EntriesFromCsv(text) : EntriesFromJson(text);
  if (!parsed.error.empty()) {
    err << kProgram << ": " << o.file << ": not " << (o.format == Format::kCsv ? "CSV" : "JSON")
        << " of the list: " << parsed.error << "; nothing written\n";
    return EX_DATAERR;
  }
  if (o.update) {
    const UpdateOutcome outcome = UpdateEntries(o.dataDir, parsed.entries);
    LogUpdate(o.dataDir, o.file, outcome);
    for (const std::string& line : outcome.lines) out << line << '\n';
    out << UpdateSummary(outcome) << '\n';
    Flush(out);
    return outcome.refused == 0 && outcome.cut == 0 ? 0 : 1;
  }
  const ImportOutcome outcome = ImportEntries(o.dataDir, parsed.entries);
  LogImport(o.dataDir, o.file, outcome);
  for (const std::string& line : outcome.lines) out << line << '\n';
  out << ImportSummary(outcome) << '\n';
  Flush(out);
  return outcome.refused == 0 && outcome.cut == 0 ? 0 : 1;
}

int Check(const ToolOptions& o, std::ostream& out) {
  std::vector<std::string> problems = CheckListFile(o.dataDir);
  // The files beside the list: lines the tools would pass over.
  for (const std::string& p : list::LoadAddressBook(o.dataDir).problems) problems.push_back(p);
  for (const std::string& p : list::LoadReachability(o.dataDir).problems) problems.push_back(p);
  for (const std::string& line : problems) out << line << '\n';
  if (problems.empty()) out << list::ListFileName(o.dataDir) << ": no problems found\n";
  Flush(out);
  return problems.empty() ? 0 : 1;
}

}  // namespace

int RunListTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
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
  const bool strict = platform::StrictPolicyFromEnvironment().policy.enabled;
  if (const std::string why = ForeignBoardRefusal(board.path, strict, argc, argv); !why.empty())
    return platform::RefuseUntrusted(why);
  if (int e = platform::EnforceStrictModes({board}); e != 0) return e;
  switch (o.command) {
    case Command::kExport: return Export(o, out, err);
    case Command::kImport: return Import(o, in, out, err);
    case Command::kCheck: return Check(o, out);
    case Command::kProbe: {
      // The bar only where a person watches: never in a pipe or a log.
      const bool progress = &out == &std::cout && isatty(STDOUT_FILENO) == 1;
      const int code = ProbeList(o.dataDir, {o.jobs, std::chrono::seconds(o.timeoutSeconds)}, progress, out, err);
      Flush(out);
      return code;
    }
    case Command::kPrune: {
      const int code = Prune(o.dataDir, o.downDays, o.apply, out);
      Flush(out);
      return code;
    }
  }
  return EX_SOFTWARE;
}

}  // namespace dialdex::listtool
