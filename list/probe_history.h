#pragma once
// DIALDEX.HIS: what the probes found of each board day by day, for the last
// 90 days, keyed by the board's name as stored:
//   NAME <tab> first seen up <tab> last day <tab> marks
// One letter per day in `marks`, the oldest first, the last one for `last
// day` (YYYY-MM-DD, UTC): U the board answered at least once that day, D it
// was probed and never answered, - it was not probed. First seen is the
// first day it answered ("-": never), kept while the board stays listed.
// A board is one short line, so the file stays far below the 1 MiB its
// reader takes, whatever the list holds.
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

inline constexpr int kHistoryDays = 90;
inline constexpr std::size_t kHistoryFileLimit = 1024 * 1024;

struct BoardHistory {
  std::int64_t firstSeen = -1;  // day number (days since 1970-01-01, UTC); -1: never up
  std::int64_t lastDay = 0;     // the day of the last mark
  std::string marks;            // U, D or -, at most kHistoryDays
  friend bool operator==(const BoardHistory&, const BoardHistory&) = default;
};

using ProbeHistory = std::map<std::string, BoardHistory>;  // by CP437 name

struct ProbeHistoryRead {
  ProbeHistory history;
  std::vector<std::string> problems;  // "DIALDEX.HIS line 3: ..."; such lines are left out
};

struct RunResult {
  std::string name;  // CP437, as stored
  bool up = false;
};

std::int64_t DayOf(std::time_t when);
std::string DayText(std::int64_t day);  // 2026-12-25

std::string HistoryFileName(const std::string& dataDir);
ProbeHistoryRead ParseHistory(std::string_view text, std::string_view fileName);
std::string HistoryText(const ProbeHistory& history);

// One run's results added on the day of `now`: boards not on `records` go,
// days older than kHistoryDays go, and a board with nothing probed left in
// them goes. Two runs on one day make one mark (up if either found it up).
ProbeHistory AddRun(ProbeHistory history, const std::vector<RunResult>& results,
                    const std::vector<BbsRecord>& records, std::time_t now);

struct BoardFigures {
  int up7 = 0, probed7 = 0;    // days up, days probed, of the 7 days to today
  int up30 = 0, probed30 = 0;  // of the 30 days to today
  int daysUpInARow = 0;        // up without a day down, to the last day probed
  std::int64_t firstSeen = -1, lastSeen = -1;  // days; -1: never
  friend bool operator==(const BoardFigures&, const BoardFigures&) = default;
};

BoardFigures FiguresOf(const BoardHistory& board, std::time_t now);
// Percent of the days probed that the board was up, rounded; -1 when none.
int UptimePercent(int up, int probed);
// "Up 29 of the last 30 days" (the days probed of the last 30); empty when
// none was.
std::string UptimeLine(const BoardFigures& figures);

// Read without the list lock (the file is replaced whole). A file another
// account owns (not ours, root's, the list file's owner's, nor its group's
// where the list is writable by its group) or one past kHistoryFileLimit
// ends the program with a run-time error naming it: its lines would steer
// what the tools publish.
ProbeHistoryRead LoadHistory(const std::string& dataDir);
// The same for a screen that only shows it: a file it would refuse, or
// cannot read, shows as no history.
ProbeHistory HistoryToShow(const std::string& dataDir);
// The caller holds the list lock: the history as it is now with the run
// added, replaced whole once.
void SaveRunInHistory(const std::string& dataDir, const std::vector<RunResult>& results,
                      const std::vector<BbsRecord>& records, std::time_t now);
// For writers that drop boards (prune): lines of names not on `records` go.
void SaveHistory(const std::string& dataDir, ProbeHistory history, const std::vector<BbsRecord>& records);

}  // namespace dialdex::list
