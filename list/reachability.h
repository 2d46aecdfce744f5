#pragma once
// DIALDEX.RCH: what the last probes found of each board, keyed by the
// board's name as stored:
//   NAME <tab> checked <tab> seen up <tab> down since <tab> failures <tab> banner
// and, for a board whose address was not probed because it is no public
// one, a seventh field "refused". Times are UTC, 2026-12-25T08:00:00Z, "-"
// for never. Written like DIALDEX.ADR, under the list lock and through the
// atomic replace.
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

struct Reachability {
  std::time_t checked = 0;    // 0: never
  std::time_t seenUp = 0;     // last probe that reached the board
  std::time_t downSince = 0;  // first failure of the current run of failures
  int failures = 0;           // consecutive
  std::string banner;         // first line the board sent, printable only
  bool refused = false;       // the last probe refused the address: nothing else is known
  friend bool operator==(const Reachability&, const Reachability&) = default;
};

using ReachabilityBook = std::map<std::string, Reachability>;

struct ReachabilityRead {
  ReachabilityBook book;
  std::vector<std::string> problems;
  std::string error;  // the file was too large to read: book is empty (ReadSideFile)
};

std::string ReachabilityFileName(const std::string& dataDir);

ReachabilityRead ParseReachability(std::string_view text, std::string_view fileName);
std::string ReachabilityText(const ReachabilityBook& book);
ReachabilityRead LoadReachability(const std::string& dataDir);
// The caller holds the list lock; lines of names not on `records` go.
void SaveReachability(const std::string& dataDir, ReachabilityBook book, const std::vector<BbsRecord>& records);

// One probe's end folded into the board's record.
void RecordProbe(Reachability& r, std::time_t when, bool up, std::string_view banner);
// A probe that refused the board's address (not a public one): what was
// found before goes, so nothing tells what such an address answers.
void RecordRefused(Reachability& r, std::time_t when);

std::string FormatUtc(std::time_t when);  // "-" for 0
std::string FormatDate(std::time_t when);  // 2026-12-25, UTC
bool ParseUtc(std::string_view text, std::time_t* when);

}  // namespace dialdex::list
