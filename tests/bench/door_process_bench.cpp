// The whole door process as a caller meets it: the session launcher started
// on a pty with a drop file, on a board of 120 varied entries (the wire
// benchmark's list: names, sysops, software, locations, comments, in no
// order on file), the caller pressing
// Next and Prev, each key as soon as the page has come, or after reading it
// a while. Measured: start-up to the first picture (the welcome screen
// whole, the terminal not asked), the CPU of the door's process per page
// change (every thread, from the scheduler's own count), and key-to-screen
// (a key written to the time the page number shows), for one caller alone
// and for 32 callers on the same board at once. The terminal is not asked
// what it is, except in one run of one caller at once, where it answers every
// question as it reads it (the door then asks where the cursor is after
// every picture, the line's speed not given): its key-to-screen must be no
// worse than without the questions.
//
// Targets: start-up at most 8 ms (median); keys at once, alone at most
// 0.12 ms of CPU per page change and a median key-to-screen of at most 1 ms,
// with 32 at most 0.8 ms and 4 ms; at a reader's pace, where each page also
// brings a monitor picture and a wake from a long sleep, at most 0.25 ms of
// CPU per page change alone and 0.6 ms with 32, key-to-screen 1.5 ms and 4 ms.
// Exit code 1 when one is missed.
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/support/varied_list.h"
#include "e2e/harness/pty_session.h"
#include "support/host_fixtures.h"
#include "support/temp_dir.h"

namespace {

using dialdex::e2e::LaunchOptions;
using dialdex::e2e::PtySession;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 120, kPages = 12, kStarts = 30, kCallers = 32;

// The varied list in an order of its own, as a board's file has it after
// adds and edits: the door sorts it for the page.
std::string BoardListBytes() {
  std::vector<dialdex::list::BbsRecord> records = dialdex::bench::VariedList(kEntries);
  dialdex::bench::Dice dice(34);
  for (std::size_t k = records.size() - 1; k > 0; --k) std::swap(records[k], records[dice.Next(static_cast<unsigned>(k + 1))]);
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * dialdex::list::kBbsRecordSize);
}

// How a caller goes through the pages: the next key as soon as the page has
// come, or after reading it a while. A reader's every page is followed by the
// node monitor's picture (written at most a few times a second), and the
// door wakes each time from a long sleep.
struct Pace {
  const char* name;
  int changes;
  std::chrono::milliseconds reading;
};
constexpr Pace kAtOnce{"at once", 200, std::chrono::milliseconds(0)};
constexpr Pace kReader{"reading", 30, std::chrono::milliseconds(300)};
// Start-up is held to what a busy build machine reaches (5.2 to 5.9 ms seen,
// other builds running).
constexpr double kMostStartUpMs = 8.0;
const std::string kSession = DIALDEX_BIN_DIR "/dialdex-session";

// Nanoseconds the scheduler has run every thread of `pid`.
long long CpuNanoseconds(pid_t pid) {
  long long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream in(task.path() / "schedstat");
    long long ran = 0;
    if (in >> ran) total += ran;
  }
  return total;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class Board {
 public:
  Board() {
    Write("DIALDEX.CFG", dialdex::test_support::DoorConfigText());
    Write("DIALDEX.DAT", BoardListBytes());
    Write("dialdex-session.cfg", "board_name = BENCH BOARD\nnode_count = 64\n");
  }
  // The drop file of a telnet caller on `node`, at a speed the host does not
  // know: what is measured is the door's own time, not the line's.
  std::string DropFile(int node) const {
    const std::string path = dir_ + "/DOOR32." + std::to_string(node);
    std::ofstream(path, std::ios::binary) << "2\r\n0\r\n0\r\nBENCH HOST\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n"
                                             "45\r\n1\r\n"
                                          << node << "\r\n";
    return path;
  }
  LaunchOptions Launch(int node, bool asked = false) const {
    LaunchOptions options{kSession, {DropFile(node), std::to_string(node), dir_}, dir_, {}};
    if (!asked) options.env.emplace_back("DIALDEX_TERMINAL_PROBE", "off");
    return options;
  }

 private:
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  dialdex::test_support::TempDir temp_{"bench"};
  std::string dir_ = temp_.Path();
};

// What one caller's page changes came to.
struct Changes {
  bool ok = false;
  double cpuMsPerChange = 0;
  std::vector<double> keyToScreenMs;
};

// Next to the last page, Prev back to the first, and again.
Changes ChangePages(PtySession& s, const Pace& pace) {
  Changes out;
  if (!s.WaitForRow(23, "Press Any Key...")) return out;
  s.Send(" ");
  if (!s.WaitForRow(19, "Page: 1 of")) return out;
  const long long cpuBefore = CpuNanoseconds(s.Pid());
  int page = 1, step = 1;
  for (int i = 0; i < pace.changes; ++i) {
    if (page + step < 1 || page + step > kPages) step = -step;
    page += step;
    const std::string shows = "Page: " + std::to_string(page) + " of";
    if (pace.reading.count() > 0) std::this_thread::sleep_for(pace.reading);
    const auto sent = Clock::now();
    s.Send(step > 0 ? "n" : "p");
    if (!s.WaitForRow(19, shows)) return out;
    out.keyToScreenMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  out.cpuMsPerChange = static_cast<double>(CpuNanoseconds(s.Pid()) - cpuBefore) / 1e6 / pace.changes;
  s.Send("q");
  out.ok = s.WaitForText("quit?");
  s.Send("y");
  out.ok = out.ok && s.WaitExit() == 0;
  return out;
}

// A program started on a pty to `row` showing `text`, the median of a
// number of starts.
double StartUpMs(const LaunchOptions& launch, int row, const char* text) {
  std::vector<double> ms;
  for (int i = 0; i < kStarts; ++i) {
    const auto start = Clock::now();
    PtySession s(launch);
    if (!s.WaitForRow(row, text)) return 1e9;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(ms);
}

// `callers` sessions on the board at once, each on its own node.
std::vector<Changes> RunCallers(const Board& board, int callers, const Pace& pace, bool asked = false) {
  std::vector<Changes> results(static_cast<std::size_t>(callers));
  std::vector<std::thread> threads;
  for (int c = 0; c < callers; ++c)
    threads.emplace_back([&, c] {
      PtySession s(board.Launch(c + 1, asked));
      results[static_cast<std::size_t>(c)] = ChangePages(s, pace);
    });
  for (std::thread& t : threads) t.join();
  return results;
}

// The figures of a run, against its targets where it has them.
struct Most {
  double cpuMs, medianMs;
};

// The median key-to-screen of the runs reported.
bool Report(const char* callers, const Pace& pace, const std::vector<Changes>& runs, std::optional<Most> most,
            double* medianOut = nullptr) {
  std::vector<double> latencies;
  double cpu = 0;
  bool ok = true;
  for (const Changes& r : runs) {
    ok = ok && r.ok;
    cpu += r.cpuMsPerChange / static_cast<double>(runs.size());
    latencies.insert(latencies.end(), r.keyToScreenMs.begin(), r.keyToScreenMs.end());
  }
  const double median = Median(latencies);
  if (medianOut) *medianOut = median;
  const bool met = ok && (!most || (cpu <= most->cpuMs && median <= most->medianMs));
  std::printf("%-6s %-8s CPU per page change %.3f ms, key-to-screen median %.2f ms", callers, pace.name, cpu, median);
  if (most) std::printf(" (at most %.2f and %.1f)", most->cpuMs, most->medianMs);
  std::printf("%s%s\n", ok ? "" : ", a session failed", met ? "" : " <-");
  return met;
}

}  // namespace

int main() {
  const Board board;
  const double startUp = StartUpMs(board.Launch(1), 23, "Press Any Key...");
  // What the pty, the fork and the screen's reading take of it: a program
  // that only prints the row waited for.
  const double harness = StartUpMs(LaunchOptions{"/usr/bin/printf", {"\\033[23;1HPress Any Key..."}, "/", {}}, 23,
                                   "Press Any Key...");
  bool met = startUp <= kMostStartUpMs;
  std::printf("start-up through the launcher to the welcome screen: median %.2f ms (at most %.0f)%s,\n"
              "  of which %.2f ms the same pty, fork and reading for a program that only prints that row\n",
              startUp, kMostStartUpMs, startUp <= kMostStartUpMs ? "" : " <-", harness);
  double silentMedian = 0, askedMedian = 0;
  met = Report("alone", kAtOnce, RunCallers(board, 1, kAtOnce), Most{0.12, 1.0}, &silentMedian) && met;
  // Asked where the cursor is after each picture: a round trip at most, and
  // only for a key that comes before the answer. Noise of a busy machine
  // allowed for: a tenth of a millisecond.
  met = Report("asked", kAtOnce, RunCallers(board, 1, kAtOnce, true), Most{0.12, 1.0}, &askedMedian) && met;
  const bool noWorse = askedMedian <= silentMedian + 0.1;
  std::printf("  the terminal answering: key-to-screen median %.2f ms against %.2f ms%s\n", askedMedian,
              silentMedian, noWorse ? "" : " <-");
  met = met && noWorse;
  met = Report("32", kAtOnce, RunCallers(board, kCallers, kAtOnce), Most{0.8, 4.0}) && met;
  met = Report("alone", kReader, RunCallers(board, 1, kReader), Most{0.25, 1.5}) && met;
  met = Report("32", kReader, RunCallers(board, kCallers, kReader), Most{0.6, 4.0}) && met;
  std::printf("%s\n", met ? "targets met" : "TARGET MISSED (marked <-)");
  return met ? 0 : 1;
}
