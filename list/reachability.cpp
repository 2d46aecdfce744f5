/*
 * Keeps the latest probe state of each board and converts it to and from a tab-separated text
 * file. Loading parses each line into a book keyed by name, the two record functions change one
 * entry in place, and saving drops unlisted names and writes the whole book. Time 0 stands for
 * never throughout and is written as "-", so the time parser accepts no other text for it.
 */
#include "list/reachability.h"

#include <algorithm>
#include <charconv>

#include "list/side_file.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/utc_text.h"

namespace dialdex::list {
namespace {

constexpr std::string_view kNever = "-";
// Counts the fields of an ordinary line. The refused mark comes on top of these as the last one.
constexpr std::size_t kFieldCount = 6;
constexpr std::string_view kRefusedMark = "refused";

}  // namespace

std::string FormatUtc(std::time_t when) {
  if (when == 0) return std::string(kNever);
  return platform::UtcText(when, "%Y-%m-%dT%H:%M:%SZ");
}

// For 0 the text is just "-", which the cut leaves whole.
std::string FormatDate(std::time_t when) { return FormatUtc(when).substr(0, 10); }

bool ParseUtc(std::string_view text, std::time_t* when) {
  if (text == kNever) {
    *when = 0;
    return true;
  }
  std::tm t{};
  const std::string copy(text);
  const char* end = strptime(copy.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
  // The whole text has to be used up, so anything after the Z is refused.
  if (end == nullptr || *end != '\0') return false;
  *when = timegm(&t);
  // 1970-01-01T00:00:00Z is refused, since its value 0 would read as never. The target may have
  // been written even when this returns false.
  return *when > 0;
}

namespace {

// One line of the file into `book`; why it cannot be, or "".
std::string TakeReachabilityLine(const std::vector<std::string_view>& f, ReachabilityBook& book) {
  Reachability r;
  // The seventh field exists only on refused boards, so a line without it is complete.
  if (f.size() == kFieldCount + 1) {
    if (f[kFieldCount] != kRefusedMark) return "a seventh field that is not \"refused\"";
    r.refused = true;
  } else if (f.size() != kFieldCount) {
    return "not six fields";
  }
  if (!ParseUtc(f[1], &r.checked) || !ParseUtc(f[2], &r.seenUp) || !ParseUtc(f[3], &r.downSince))
    return "a time that is not YYYY-MM-DDTHH:MM:SSZ or -";
  // The number must fill the field: "3x" stops early, an empty field or one too large for an int
  // sets the error, and "-1" parses but falls to the sign test.
  if (auto [end, ec] = std::from_chars(f[4].data(), f[4].data() + f[4].size(), r.failures);
      ec != std::errc{} || end != f[4].data() + f[4].size() || r.failures < 0)
    return "the failure count is not a number";
  // Checked before the insert, so the first line for a name stays and a later one is reported.
  if (f[0].empty() || book.contains(std::string(f[0]))) return "no name, or a second line for it";
  r.banner = std::string(f[5]);
  book.emplace(std::string(f[0]), std::move(r));
  return "";
}

}  // namespace

std::string ReachabilityFileName(const std::string& dataDir) { return dataDir + "DIALDEX.RCH"; }

ReachabilityRead ParseReachability(std::string_view text, std::string_view fileName) {
  ReachabilityRead read;
  read.problems = ReadSideFileRecords(
      text, fileName, [&](const std::vector<std::string_view>& f) { return TakeReachabilityLine(f, read.book); });
  return read;
}

std::string ReachabilityText(const ReachabilityBook& book) {
  std::string text;
  for (const auto& [name, r] : book) {
    text += name + '\t' + FormatUtc(r.checked) + '\t' + FormatUtc(r.seenUp) + '\t' + FormatUtc(r.downSince) + '\t' +
            std::to_string(r.failures) + '\t' + r.banner;
    if (r.refused) text += '\t' + std::string(kRefusedMark);
    text += "\r\n";
  }
  return text;
}

ReachabilityRead LoadReachability(const std::string& dataDir) {
  return LoadSideFile(ReachabilityFileName(dataDir), ParseReachability);
}

void SaveReachability(const std::string& dataDir, ReachabilityBook book, const std::vector<BbsRecord>& records) {
  // The book came by value, so the caller's copy keeps the names dropped here.
  std::erase_if(book, [&](const auto& item) { return !KeepsLine(records, item.first); });
  WriteSideFile(ReachabilityFileName(dataDir), ReachabilityText(book));
}

// Failures at times 10 and 20 leave downSince at 10 and the count at 2. Success at 30 then sets
// seenUp to 30 and clears both. The banner and seenUp survive failures, so they tell of the last
// time the board answered.
void RecordProbe(Reachability& r, std::time_t when, bool up, std::string_view banner) {
  r.checked = when;
  r.refused = false;
  if (up) {
    r.seenUp = when;
    r.downSince = 0;
    r.failures = 0;
    r.banner = PrintableOnly(banner);  // a tab or line end would break the file
  } else {
    // Has to come before the count goes up, since a count of 0 is what marks the first failure of
    // a run.
    if (r.failures == 0) r.downSince = when;
    ++r.failures;
  }
}

void RecordRefused(Reachability& r, std::time_t when) {
  // Resets the failure count too, so a failed probe after a refusal starts a new run with its own
  // downSince.
  r = Reachability{};
  r.checked = when;
  r.refused = true;
}

}  // namespace dialdex::list
