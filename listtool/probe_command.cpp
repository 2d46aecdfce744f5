#include "listtool/probe_command.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <sysexits.h>
#include <unistd.h>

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

// One board's end in this run.
struct BoardResult {
  std::size_t board = 0;
  ProbeResult result;
  std::time_t when = 0;
};

void Fold(list::Reachability& r, const BoardResult& b) {
  if (b.result.refused) list::RecordRefused(r, b.when);
  else list::RecordProbe(r, b.when, b.result.up, b.result.banner);
}

// The run's one write: under the list lock, against the list as it is now
// (a board killed or renamed meanwhile gets nothing), every result folded
// into DIALDEX.RCH as it is now, and the file replaced once.
void RecordRun(const std::string& dataDir, const std::vector<Board>& boards, const std::vector<BoardResult>& results) {
  if (results.empty()) return;
  list::ListFileLock lock(dataDir);
  const std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  list::ReachabilityRead read = list::LoadReachability(dataDir);
  // A file grown past reading meanwhile is not replaced by this run's lines.
  if (!read.error.empty()) return;
  for (const BoardResult& b : results) Fold(read.book[boards[b.board].name], b);
  list::SaveReachability(dataDir, std::move(read.book), records);
  // The day-by-day history: a refused board was not probed, so it has no day.
  std::vector<list::RunResult> run;
  for (const BoardResult& b : results)
    if (!b.result.refused) run.push_back({boards[b.board].name, b.result.up});
  list::SaveRunInHistory(dataDir, run, records, results.back().when);
}

std::string ResultLine(const Board& board, const ProbeResult& result, const list::Reachability& r) {
  std::string line = result.up ? "up    " : result.refused ? "skip  " : "down  ";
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
  // Rounds down, so 7 of 20 gives 210 / 20 = 10 marks and the bar is full only at the end. An
  // empty list shows a full bar and avoids dividing by zero.
  const auto filled = static_cast<int>(total == 0 ? kBarWidth : done * kBarWidth / total);
  out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << done << '/' << total << "\x1b[K"
      << std::flush;
}

// SIGINT and SIGTERM held while the probes run and read from a descriptor
// the probe loop watches, so a stop still writes what was done.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &set_, &old_) == 0) fd_ = signalfd(-1, &set_, SFD_NONBLOCK | SFD_CLOEXEC);
  }
  ~StopSignals() {
    if (fd_ >= 0) ::close(fd_);
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  int Fd() const { return fd_; }
  // The signal that came, or 0.
  int Taken() const {
    signalfd_siginfo info{};
    if (fd_ < 0 || ::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
  }

 private:
  sigset_t set_{}, old_{};
  int fd_ = -1;
};

}  // namespace

int ProbeList(const std::string& dataDir, const ProbeLimits& limits, bool progress, std::ostream& out,
              std::ostream& err) {
  const std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  const list::AddressBookRead read = list::LoadAddressBook(dataDir);
  for (const std::string& problem : read.problems) err << "dialdex-list: " << problem << '\n';
  // What was known before the run, for the lines printed meanwhile.
  const list::ReachabilityBook before = list::LoadReachability(dataDir).book;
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

  std::vector<BoardResult> results;
  std::size_t up = 0, refused = 0;
  if (progress) DrawBar(out, 0, targets.size());
  int stoppedBy = 0;
  {
    StopSignals stop;
    ProbeLimits run = limits;
    run.stopFd = stop.Fd();
    const bool whole = RunProbes(targets, run, [&](std::size_t index, const ProbeResult& result) {
      results.push_back({index, result, std::time(nullptr)});
      list::Reachability r;
      if (const auto found = before.find(boards[index].name); found != before.end()) r = found->second;
      Fold(r, results.back());
      if (result.up) ++up;
      if (result.refused) ++refused;
      if (progress) out << "\r\x1b[K";
      out << ResultLine(boards[index], result, r) << '\n';
      if (progress) DrawBar(out, results.size(), targets.size());
    });
    if (!whole) stoppedBy = stop.Taken();
    RecordRun(dataDir, boards, results);
  }
  const std::size_t done = results.size();
  if (progress) out << "\r\x1b[K";
  out << done << (done == 1 ? " board" : " boards") << " probed: " << up << " up, " << done - up - refused << " down";
  if (refused > 0) out << ", " << refused << " refused (not a public address)";
  if (records.size() > boards.size()) out << "; " << records.size() - boards.size() << " without an address";
  if (stoppedBy != 0) out << "; stopped by " << (stoppedBy == SIGINT ? "SIGINT" : "SIGTERM") << ", "
                          << targets.size() - done << " not probed";
  out << '\n';
  if (stoppedBy != 0) return 128 + stoppedBy;
  return read.problems.empty() ? 0 : EX_DATAERR;
}

}  // namespace dialdex::listtool
