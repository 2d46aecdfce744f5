/*
 * Turns probe results into one mark per board and day, stores the marks as a text file and
 * computes uptime figures from them. A save reads the file, parses it line by line into a map,
 * folds the run in, trims old days and writes the whole text back. The last character of a board's
 * marks belongs to its last day, so the code finds a day by counting back from the end. Moving a
 * board on to today therefore has to come before its mark is set, and trimming comes after.
 */
#include "list/probe_history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "list/bbs_list.h"
#include "list/side_file.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/utc_text.h"

namespace dialdex::list {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
constexpr std::string_view kNever = "-";
// These letters are also the file format. TakeHistoryLine spells them out again in its own check,
// so a change here has to be made there too.
constexpr char kUp = 'U', kDown = 'D', kNotProbed = '-';

bool ParseDay(std::string_view text, std::int64_t* day) {
  std::tm t{};
  const std::string copy(text);
  const char* end = strptime(copy.c_str(), "%Y-%m-%d", &t);
  // strptime accepts a month or day of one digit, so the length check is what refuses 2026-1-5.
  // The pointer check refuses trailing text.
  if (copy.size() != 10 || end == nullptr || *end != '\0') return false;
  *day = DayOf(timegm(&t));
  // Day 0 is refused along with earlier ones, so 1970-01-01 does not parse.
  return *day > 0;
}

// Returns why the line is refused, or an empty text when it was taken. The board is built in a
// local and enters the map only after the last check, so a refused line leaves the history as it
// was. Of two lines for one name the first stays.
std::string TakeHistoryLine(const std::vector<std::string_view>& f, ProbeHistory& history) {
  if (f.size() != 4) return "not four fields";
  BoardHistory b;
  // With "-" the field keeps its default of -1, which HistoryText turns back into "-".
  if (f[1] != kNever && !ParseDay(f[1], &b.firstSeen)) return "a first day that is not YYYY-MM-DD or -";
  if (!ParseDay(f[2], &b.lastDay)) return "a last day that is not YYYY-MM-DD";
  if (f[3].empty() || f[3].size() > static_cast<std::size_t>(kHistoryDays) ||
      f[3].find_first_not_of("UD-") != std::string_view::npos)
    return "marks that are not 1 to 90 of U, D and -";
  if (f[0].empty() || history.contains(std::string(f[0]))) return "no name, or a second line for it";
  b.marks = std::string(f[3]);
  history.emplace(std::string(f[0]), std::move(b));
  return "";
}

// The board's marks moved on to end at `today` (days between not probed).
void MoveTo(BoardHistory& b, std::int64_t today) {
  // A gap of 90 days or more leaves no old mark inside the window, so the marks are dropped
  // instead of padded. At 89 days the newest old mark would still be the oldest day of the window.
  if (b.marks.empty() || today - b.lastDay >= kHistoryDays) {
    b.marks.clear();
  } else if (today > b.lastDay) {
    // With a last day of 100 and today 103 this adds three marks, for days 101, 102 and 103. The
    // text may grow past kHistoryDays here, and Trim cuts it back later.
    b.marks.append(static_cast<std::size_t>(today - b.lastDay), kNotProbed);
  } else {
    // A second run on the same day also ends here, so it finds the mark the first one left.
    return;  // the clock went back: the marks stay where they are
  }
  b.lastDay = today;
}

// The mark of `day`, when the marks reach it.
char* MarkOf(BoardHistory& b, std::int64_t day) {
  // With marks "U-D" and a last day of 103, day 101 is 2 back and gives index 0. A day after the
  // last one makes this negative and yields null. The pointer holds only until the marks are next
  // changed.
  const std::int64_t back = b.lastDay - day;
  if (back < 0 || back >= static_cast<std::int64_t>(b.marks.size())) return nullptr;
  return &b.marks[b.marks.size() - 1 - static_cast<std::size_t>(back)];
}

// Only the days of the window ending `today` stay.
void Trim(BoardHistory& b, std::int64_t today) {
  const std::int64_t oldest = today - kHistoryDays + 1;
  if (b.lastDay < oldest) {
    b.marks.clear();
    return;
  }
  // With today 200 the oldest day kept is 111, so a board last marked on day 150 keeps at most 40
  // marks. The cap applies when the last day lies after today: for day 205 the difference alone
  // would give 95.
  const auto keep = static_cast<std::size_t>(std::min<std::int64_t>(b.lastDay - oldest + 1, kHistoryDays));
  if (b.marks.size() > keep) b.marks.erase(0, b.marks.size() - keep);
}

// The list file's status, when it is there.
bool ListFileStat(const std::string& dataDir, struct stat* st) {
  const platform::ResolvedName resolved = platform::ResolveDosName(ListFileName(dataDir));
  return resolved.error == 0 && ::stat(resolved.hostPath.c_str(), st) == 0;
}

// Written by whoever may write the list: ours, root's, the list file's
// owner's, or its group's where the list is writable by its group.
bool TrustedOwner(const struct stat& st, const std::string& dataDir) {
  if (st.st_uid == geteuid() || st.st_uid == 0) return true;
  struct stat listSt {};
  // With no list file to compare against, a file of any other owner is refused.
  if (!ListFileStat(dataDir, &listSt)) return false;
  return st.st_uid == listSt.st_uid || (st.st_gid == listSt.st_gid && (listSt.st_mode & S_IWGRP) != 0);
}

// The operation names the step that failed, for the run-time error LoadHistory raises.
struct HistoryFileRead {
  ProbeHistoryRead read;
  platform::DosResult error;  // 0: read (or not there)
  std::string operation = "read";
};

// Collects a failure instead of raising it, so LoadHistory can end the program and HistoryToShow
// can carry on with the same reader. A missing file is no error and gives an empty history.
HistoryFileRead ReadHistoryFile(const std::string& dataDir) {
  HistoryFileRead out;
  const std::string file = HistoryFileName(dataDir);
  const platform::ResolvedName resolved = platform::ResolveDosName(file);
  if (resolved.error == platform::dos_error::kFileNotFound || resolved.error == platform::dos_error::kPathNotFound)
    return out;
  platform::DosFile f;
  if (resolved.error != 0) {
    out.error = resolved.Result();
  } else if (platform::DosResult e = f.OpenHostRead(resolved.hostPath); e != 0) {
    // The file may go away between resolving the name and opening it. That counts as not there, as
    // above.
    if (e != platform::dos_error::kFileNotFound) out.error = e;
  }
  if (out.error != 0 || !f.IsOpen()) {
    out.operation = "open";
    return out;
  }
  struct stat st {};
  // Owner and size are taken from the open descriptor, so they belong to the very file that is
  // read even if the name is given to another one meanwhile.
  if (::fstat(f.Fd(), &st) != 0) {
    out.error = platform::DosErrorOf(errno);
  } else if (!TrustedOwner(st, dataDir)) {
    out.error = platform::DosResult(platform::dos_error::kAccessDenied,
                                    "owned by another account (uid " + std::to_string(st.st_uid) + ")");
  } else if (st.st_size > static_cast<off_t>(kHistoryFileLimit)) {
    out.error = platform::DosResult(platform::dos_error::kAccessDenied, "over 1 MiB, more than a history holds");
  } else {
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    if (int e = f.Read(text.data(), text.size(), &got); e != 0) {
      out.error = e;
    } else {
      // The read may deliver less than the size seen before. Without this the rest would reach the
      // parser as NUL characters.
      text.resize(got);
      out.read = ParseHistory(text, file);
    }
  }
  return out;
}

}  // namespace

std::int64_t DayOf(std::time_t when) {
  const auto t = static_cast<std::int64_t>(when);
  // Division truncates toward zero, so times before 1970 are rounded away from it: -1 gives day
  // -1, not day 0, and -86400 gives -1 as well.
  return t >= 0 ? t / kSecondsPerDay : -((-t + kSecondsPerDay - 1) / kSecondsPerDay);
}

std::string DayText(std::int64_t day) {
  return platform::UtcText(static_cast<std::time_t>(day * kSecondsPerDay), "%Y-%m-%d");
}

std::string HistoryFileName(const std::string& dataDir) { return dataDir + "DIALDEX.HIS"; }

ProbeHistoryRead ParseHistory(std::string_view text, std::string_view fileName) {
  ProbeHistoryRead read;
  read.problems = ReadSideFileRecords(
      text, fileName, [&](const std::vector<std::string_view>& f) { return TakeHistoryLine(f, read.history); });
  return read;
}

// Writes the fields in the order TakeHistoryLine expects them. The map keeps the names sorted, so
// equal histories give equal text.
std::string HistoryText(const ProbeHistory& history) {
  std::string text;
  for (const auto& [name, b] : history) {
    text += name + '\t' + (b.firstSeen < 0 ? std::string(kNever) : DayText(b.firstSeen)) + '\t' +
            DayText(b.lastDay) + '\t' + b.marks + "\r\n";
  }
  return text;
}

ProbeHistory AddRun(ProbeHistory history, const std::vector<RunResult>& results,
                    const std::vector<BbsRecord>& records, std::time_t now) {
  const std::int64_t today = DayOf(now);
  for (const RunResult& result : results) {
    if (!KeyableName(result.name)) continue;
    BoardHistory& b = history[result.name];
    MoveTo(b, today);
    // MoveTo leaves the marks empty for a new board or after a long gap, with the last day already
    // set to today. This adds the one mark that stands for it.
    if (b.marks.empty()) b.marks += kNotProbed;
    char* mark = MarkOf(b, today);
    // After the clock went back, today may lie before the first mark. The result is then dropped.
    if (mark == nullptr) continue;
    // Up overwrites whatever the day holds, while down replaces only a day not yet probed. The
    // order of two runs on one day therefore does not matter.
    if (result.up) {
      *mark = kUp;
      // A first day later than today was stored under a clock that ran ahead, so it is pulled
      // back.
      if (b.firstSeen < 0 || b.firstSeen > today) b.firstSeen = today;
    } else if (*mark == kNotProbed) {
      *mark = kDown;
    }
  }
  for (auto& [name, b] : history) Trim(b, today);
  // Runs after Trim, which can leave a board with nothing but unprobed days. Empty marks match
  // this test too, since the search finds nothing in them.
  std::erase_if(history, [&](const auto& item) {
    return !OnList(records, item.first) || item.second.marks.find_first_not_of(kNotProbed) == std::string::npos;
  });
  return history;
}

// Walks from the newest mark to the oldest. Marks "DU-UU" ending today give 4 days probed, 3 up
// and 3 up in a row: the unprobed day neither counts nor ends the row, the D ends it.
BoardFigures FiguresOf(const BoardHistory& board, std::time_t now) {
  const std::int64_t today = DayOf(now);
  BoardFigures f;
  f.firstSeen = board.firstSeen;
  bool runOpen = true;
  for (std::size_t back = 0; back < board.marks.size(); ++back) {
    const char mark = board.marks[board.marks.size() - 1 - back];
    const std::int64_t day = board.lastDay - static_cast<std::int64_t>(back);
    if (day > today || mark == kNotProbed) continue;
    const bool up = mark == kUp;
    if (today - day < 7) f.probed7 += 1, f.up7 += up;
    if (today - day < 30) f.probed30 += 1, f.up30 += up;
    // The walk starts at the newest day, so the first up day met is the latest one.
    if (up && f.lastSeen < 0) f.lastSeen = day;
    if (runOpen && up) ++f.daysUpInARow;
    if (!up) runOpen = false;
  }
  return f;
}

int UptimePercent(int up, int probed) {
  if (probed <= 0) return -1;
  // Adding half the divisor rounds halves up in whole numbers: 1 of 8 gives 208 / 16 = 13, and 2
  // of 3 gives 403 / 6 = 67.
  return (up * 200 + probed) / (probed * 2);
}

std::string UptimeLine(const BoardFigures& f) {
  if (f.probed30 == 0) return {};
  if (f.probed30 == 1) return "Up " + std::to_string(f.up30) + " of 1 day";
  return "Up " + std::to_string(f.up30) + " of the last " + std::to_string(f.probed30) + " days";
}

ProbeHistoryRead LoadHistory(const std::string& dataDir) {
  HistoryFileRead got = ReadHistoryFile(dataDir);
  if (got.error != 0) platform::RunError(got.error, got.operation, HistoryFileName(dataDir));
  return std::move(got.read);
}

ProbeHistory HistoryToShow(const std::string& dataDir) {
  HistoryFileRead got = ReadHistoryFile(dataDir);
  return got.error == 0 ? std::move(got.read.history) : ProbeHistory{};
}

// Reads the file again at the moment of saving, so runs saved by others before the caller took the
// lock are kept. Lines the parser refused are not carried over into the new file. If the load
// fails, the program ends before anything is written.
void SaveRunInHistory(const std::string& dataDir, const std::vector<RunResult>& results,
                      const std::vector<BbsRecord>& records, std::time_t now) {
  WriteSideFile(HistoryFileName(dataDir), HistoryText(AddRun(LoadHistory(dataDir).history, results, records, now)));
}

// Writes the history it is given without reading the file again, so the caller must have loaded it
// under the same lock.
void SaveHistory(const std::string& dataDir, ProbeHistory history, const std::vector<BbsRecord>& records) {
  std::erase_if(history, [&](const auto& item) { return !OnList(records, item.first); });
  WriteSideFile(HistoryFileName(dataDir), HistoryText(history));
}

}  // namespace dialdex::list
