#include "listtool/list_tool.h"

#include <sysexits.h>

#include <iostream>
#include <iterator>
#include <string>

#include "door/bbs_list.h"
#include "door/text_list.h"
#include "listtool/board_name.h"
#include "listtool/command_line.h"
#include "listtool/csv_format.h"
#include "listtool/html_page.h"
#include "listtool/import_log.h"
#include "listtool/json_format.h"
#include "listtool/list_check.h"
#include "listtool/list_import.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::listtool {
namespace {

constexpr char kProgram[] = "dialdex-list";
constexpr char kStdoutName[] = "standard output";

void Flush(std::ostream& out) {
  out.flush();
  if (!out) platform::RunError(platform::dos_error::kShortWrite, "write", kStdoutName);
}

std::vector<door::BbsRecord> ReadList(const std::string& dataDir) {
  door::BbsList list;
  door::Load(list, dataDir);
  return std::vector<door::BbsRecord>(list.entries.begin(), list.entries.begin() + list.count);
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
  std::vector<door::BbsRecord> records = ReadList(o.dataDir);
  switch (o.format) {
    case Format::kText: out << door::BuildTextList(records, boardName); break;
    case Format::kJson: out << ListToJson(records); break;
    case Format::kCsv: out << ListToCsv(records); break;
    case Format::kHtml: {
      // The page shows the list as the door's pages do, sorted by name.
      door::BbsList sorted;
      sorted.entries = records;
      sorted.count = static_cast<std::int16_t>(records.size());
      door::Sort(sorted, 1, static_cast<std::uint16_t>(sorted.count));
      out << ListToHtml(sorted.entries, boardName);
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
  const ImportOutcome outcome = ImportEntries(o.dataDir, parsed.entries);
  LogImport(o.dataDir, o.file, outcome);
  for (const std::string& line : outcome.lines) out << line << '\n';
  out << ImportSummary(outcome) << '\n';
  Flush(out);
  return outcome.refused == 0 && outcome.cut == 0 ? 0 : 1;
}

int Check(const ToolOptions& o, std::ostream& out) {
  const std::vector<std::string> problems = CheckListFile(o.dataDir);
  for (const std::string& line : problems) out << line << '\n';
  if (problems.empty()) out << door::ListFileName(o.dataDir) << ": no problems found\n";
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
  switch (o.command) {
    case Command::kExport: return Export(o, out, err);
    case Command::kImport: return Import(o, in, out, err);
    case Command::kCheck: return Check(o, out);
  }
  return EX_SOFTWARE;
}

}  // namespace dialdex::listtool
