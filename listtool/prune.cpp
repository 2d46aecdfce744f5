/*
 * Picks the boards whose failures go back far enough and either prints them or takes them off the
 * list. Prune loads the records and the three side books, DownFor chooses names from them, and the
 * loop then works by name while it shrinks its own copy of the records. Nothing on disk but the
 * log changes until the loop is over; the shortened records and the books are then saved together,
 * all under the lock taken before the first load.
 */
#include "listtool/prune.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "list/bbs_list.h"
#include "list/list_lock.h"
#include "list/address_book.h"
#include "list/probe_history.h"
#include "listtool/cp437_text.h"
#include "listtool/import_log.h"
#include "list/records_on_file.h"

namespace dialdex::listtool {
namespace {

// Typed time_t so that a product with an int count of days is worked out in time_t: 36500 days is
// 3,153,600,000 seconds, more than a 32-bit int holds.
constexpr std::time_t kDay = 24 * 60 * 60;

// "not answering since 2026-11-20 (35 failures, last seen up 2026-11-19; up 2
// of the last 30 days)"
std::string DownText(const list::Reachability& r, const std::string& uptime) {
  std::string text = "not answering since " + list::FormatDate(r.downSince) + " (" + std::to_string(r.failures) +
                     (r.failures == 1 ? " failure" : " failures");
  // A time of 0 stands for not known and is left out, as is an empty uptime.
  if (r.seenUp != 0) text += ", last seen up " + list::FormatDate(r.seenUp);
  if (!uptime.empty()) text += "; " + uptime;
  return text + ")";
}

std::string Describe(const std::string& name, const list::Reachability& r, const std::string& address,
                     const std::string& uptime) {
  std::string text = Cp437ToUtf8(name);
  if (!address.empty()) text += "  " + address;
  return text + "  " + DownText(r, uptime);
}

}  // namespace

std::vector<std::string> DownFor(const std::vector<list::BbsRecord>& records, const list::ReachabilityBook& book,
                                 int downDays, std::time_t now) {
  std::vector<std::string> names;
  for (const list::BbsRecord& rec : records) {
    const auto found = book.find(rec.name.Str());
    if (found == book.end()) continue;
    const list::Reachability& r = found->second;
    // Both tests on the record matter: without the one for 0, an unset downSince would pass as a
    // failure since 1970. With downDays 60 the limit is now less 5,184,000 seconds, and a board
    // down since exactly that second is included.
    if (r.failures > 0 && r.downSince != 0 && r.downSince <= now - downDays * kDay) names.push_back(rec.name.Str());
  }
  return names;
}

int Prune(const std::string& dataDir, int downDays, bool apply, std::ostream& out) {
  const std::time_t now = std::time(nullptr);
  // Stays empty for a preview, which takes no lock; with apply it lives until the return, so the
  // loads and the saves fall under one lock.
  std::optional<list::ListFileLock> lock;
  if (apply) lock.emplace(dataDir);  // what is listed is then what is removed
  std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  list::ReachabilityBook reach = list::LoadReachability(dataDir).book;
  list::AddressBook addresses = list::LoadAddressBook(dataDir).book;
  list::ProbeHistory history = list::LoadHistory(dataDir).history;
  // Names, not iterators or references, because the loop erases from records while it walks this
  // list.
  const std::vector<std::string> down = DownFor(records, reach, downDays, now);

  int removed = 0;
  for (const std::string& name : down) {
    const auto days = history.find(name);
    const std::string uptime =
        days != history.end() ? list::UptimeLine(list::FiguresOf(days->second, now)) : std::string();
    // Made before the erase, since AddressFor looks at records too. reach[name] adds no new item
    // here: DownFor gives only names it found in that book.
    const std::string line = Describe(name, reach[name], list::AddressFor(addresses, records, name), uptime);
    if (!apply) {
      out << line << '\n';
      continue;
    }
    // Counts what is left at this moment: with three records, all of them down, the first two are
    // removed and the third is kept.
    if (records.size() <= 1) {
      out << "kept " << line << ": the list is never left empty\n";
      continue;
    }
    const auto gone = std::find_if(records.begin(), records.end(),
                                   [&](const list::BbsRecord& r) { return r.name.Str() == name; });
    // Logged while gone still points at the record; the erase below makes the iterator invalid.
    LogPruned(dataDir, *gone, list::AddressFor(addresses, records, name), DownText(reach[name], uptime));
    std::erase_if(records, [&](const list::BbsRecord& r) { return r.name.Str() == name; });
    ++removed;
    out << "removed " << line << '\n';
  }
  // The loop drops nothing from the three books; each is handed to its save with the shortened
  // records. When nothing was removed no file is rewritten.
  if (removed > 0) {
    list::BbsList list;
    list.entries = records;
    list::SaveAll(list, dataDir);
    list::SaveAddressBook(dataDir, std::move(addresses), records);
    list::SaveReachability(dataDir, std::move(reach), records);
    list::SaveHistory(dataDir, std::move(history), records);
  }
  const std::string days = std::to_string(downDays) + (downDays == 1 ? " day" : " days");
  if (apply) {
    out << removed << (removed == 1 ? " entry" : " entries") << " removed, not answering for " << days << '\n';
  } else {
    out << down.size() << (down.size() == 1 ? " entry" : " entries") << " not answering for " << days;
    out << (down.empty() ? "\n" : "; --apply removes them\n");
  }
  return 0;
}

}  // namespace dialdex::listtool
