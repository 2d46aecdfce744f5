#include "listtool/probe_command.h"

#include <sysexits.h>

#include <ctime>
#include <ostream>

#include "list/list_lock.h"
#include "list/address_book.h"
#include "list/board_address.h"
#include "listtool/cp437_text.h"
#include "list/reachability.h"
#include "list/probe_history.h"
#include "list/records_on_file.h"

namespace dialdex::listtool {
namespace {

constexpr int kBarWidth = 30;

struct Board {
  std::string name;  // CP437, as stored
  std::string address;
};

// Writes one board's result under the list lock, against the list as it is
// now: a board killed or renamed meanwhile gets nothing.
list::Reachability Record(const std::string& dataDir, const Board& board, const ProbeResult& result) {
  list::ListFileLock lock(dataDir);
  const std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  list::ReachabilityBook book = list::LoadReachability(dataDir).book;
  list::Reachability& r = book[board.name];
  list::RecordProbe(r, std::time(nullptr), result.up, result.banner);
  const list::Reachability kept = r;
  list::SaveReachability(dataDir, std::move(book), records);
  return kept;
}

// The whole run in the day-by-day history, once, against the list as it is now.
void RecordRunInHistory(const std::string& dataDir, const std::vector<list::RunResult>& run) {
  list::ListFileLock lock(dataDir);
  list::SaveRunInHistory(dataDir, run, list::RecordsOnFile(dataDir), std::time(nullptr));
}

std::string ResultLine(const Board& board, const ProbeResult& result, const list::Reachability& r) {
  std::string line = result.up ? "up    " : "down  ";
  line += Cp437ToUtf8(board.name) + "  " + board.address;
  if (result.up) {
    line += "  " + std::to_string(result.took.count()) + " ms";
    line += result.banner.empty() ? "  (no banner)" : "  \"" + Cp437ToUtf8(result.banner) + "\"";
  } else {
    line += "  " + result.failure;
    if (r.failures > 1) line += " (" + std::to_string(r.failures) + " failures since " + list::FormatDate(r.downSince) + ")";
  }
  return line;
}

void DrawBar(std::ostream& out, std::size_t done, std::size_t total) {
  const auto filled = static_cast<int>(total == 0 ? kBarWidth : done * kBarWidth / total);
  out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << done << '/' << total << "\x1b[K"
      << std::flush;
}

}  // namespace

int ProbeList(const std::string& dataDir, const ProbeLimits& limits, bool progress, std::ostream& out,
              std::ostream& err) {
  const std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  const list::AddressBookRead read = list::LoadAddressBook(dataDir);
  for (const std::string& problem : read.problems) err << "dialdex-list: " << problem << '\n';
  (void)list::LoadHistory(dataDir);  // a history it could not write refuses the run before any probe

  std::vector<Board> boards;
  std::vector<ProbeTarget> targets;
  for (const list::BbsRecord& r : records) {
    const std::string address = list::AddressFor(read.book, records, r.name.Str());
    const list::AddressParse parsed = list::ParseAddress(address);
    if (!parsed.address) continue;
    boards.push_back({r.name.Str(), address});
    targets.push_back({parsed.address->host, parsed.address->port, parsed.address->scheme == list::Scheme::kTelnet});
  }

  std::size_t done = 0, up = 0;
  std::vector<list::RunResult> run;
  if (progress) DrawBar(out, 0, targets.size());
  RunProbes(targets, limits, [&](std::size_t index, const ProbeResult& result) {
    const list::Reachability r = Record(dataDir, boards[index], result);
    ++done;
    if (result.up) ++up;
    run.push_back({boards[index].name, result.up});
    if (progress) out << "\r\x1b[K";
    out << ResultLine(boards[index], result, r) << '\n';
    if (progress) DrawBar(out, done, targets.size());
  });
  if (progress) out << "\r\x1b[K";
  RecordRunInHistory(dataDir, run);
  out << done << (done == 1 ? " board" : " boards") << " probed: " << up << " up, " << done - up << " down";
  if (records.size() > boards.size()) out << "; " << records.size() - boards.size() << " without an address";
  out << '\n';
  return read.problems.empty() ? 0 : EX_DATAERR;
}

}  // namespace dialdex::listtool
