/*
 * Keeps three books of per-board lines, keyed by board name, in step with the list. The
 * constructor loads each book and keeps a second copy as read; renames and new boards change only
 * the first copy in memory. Save then drops what no longer belongs and writes the books that
 * differ from their copy.
 */
#include "list/board_lines.h"

#include <algorithm>
#include <utility>

namespace dialdex::list {
namespace {

std::size_t Named(const std::vector<BbsRecord>& records, std::string_view name) {
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [&](const BbsRecord& r) { return r.name.View() == name; }));
}

template <typename Book>
void DropGone(Book& book, const std::vector<BbsRecord>& records) {
  std::erase_if(book, [&](const auto& item) { return Named(records, item.first) == 0; });
}

// `to` is cleared even when `from` has no line, so the renamed board cannot inherit a stale one.
// It must be cleared before the insert, since a map keeps the entry it already has under a key.
template <typename Book>
void Move(Book& book, std::string_view from, std::string_view to) {
  auto node = book.extract(std::string(from));
  book.erase(std::string(to));
  if (node.empty()) return;
  node.key() = std::string(to);
  book.insert(std::move(node));
}

}  // namespace

// Members are set in the order the class declares them: dataDir_ must come before the books, and
// each book before its copy.
BoardLines::BoardLines(std::string dataDir)
    : dataDir_(std::move(dataDir)),
      addresses_(LoadAddressBook(dataDir_).book),
      addressesRead_(addresses_),
      reachability_(LoadReachability(dataDir_).book),
      reachabilityRead_(reachability_),
      sources_(LoadSourceBook(dataDir_).book),
      sourcesRead_(sources_) {}

void BoardLines::Renamed(std::string_view from, std::string_view to, const std::vector<BbsRecord>& records) {
  if (from == to) return;
  // `records` already holds the renamed board under `to`, so a count of 1 is that board itself and
  // 2 means another has the name.
  if (Named(records, to) > 1) return;  // `to` is another board's name: its line stays its own
  if (Named(records, from) > 0) {      // `from` is still another board's: the renamed one starts afresh
    NewBoard(to);
    return;
  }
  Move(addresses_, from, to);
  Move(reachability_, from, to);
  Move(sources_.boards, from, to);
}

void BoardLines::NewBoard(std::string_view name) {
  addresses_.erase(std::string(name));
  reachability_.erase(std::string(name));
  sources_.boards.erase(std::string(name));
}

void BoardLines::Save(const std::vector<BbsRecord>& records) {
  DropGone(addresses_, records);
  DropGone(reachability_, records);
  DropGone(sources_.boards, records);
  // Runs after the address book is pruned, because a source line stands or falls with the import
  // mark kept there.
  std::erase_if(sources_.boards, [&](const auto& item) {
    const auto mark = addresses_.find(item.first);
    return mark == addresses_.end() || !mark->second.imported;  // the import mark is what makes it a source's
  });
  // Compared as written: an entry with neither an address nor a mark has no line.
  if (AddressBookText(addresses_) != AddressBookText(addressesRead_)) SaveAddressBook(dataDir_, addresses_, records);
  if (reachability_ != reachabilityRead_) SaveReachability(dataDir_, reachability_, records);
  if (SourceBookText(sources_) != SourceBookText(sourcesRead_)) SaveSourceBook(dataDir_, sources_, addresses_, records);
  // From here on the copies stand for what is on file, so a second Save writes only later changes.
  addressesRead_ = addresses_;
  reachabilityRead_ = reachability_;
  sourcesRead_ = sources_;
}

}  // namespace dialdex::list
