#pragma once
// DIALDEX.SRC: the sources this board follows and which of them each imported
// entry came from. Two kinds of line:
//   source <tab> NAME <tab> LOCATION <tab> ETAG <tab> LAST-MODIFIED <tab> FETCHED
//   board  <tab> BOARD <tab> SOURCE <tab> SEEN <tab> GONE-SINCE
// BOARD is the board's name as DIALDEX.DAT stores it; times are UTC as in
// DIALDEX.RCH ("-" for never). The import mark of DIALDEX.ADR still says
// whether an entry came from outside at all: a marked entry without a board
// line came from a source with no name (an import from before sources had
// names), and a board line for an entry without the mark is stale and goes
// at the next write. The board lines move, go and start afresh with their
// board (list/board_lines.h); the whole file is written under the list lock
// through the atomic replace.
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/address_book.h"
#include "list/bbs_record.h"

namespace dialdex::list {

// What the last fetch of a source left for the next one.
struct SourceState {
  std::string location;      // the URL or file last read, as the sysop gave it
  std::string etag;          // the server's validators, printable only, bounded
  std::string lastModified;
  std::time_t fetched = 0;   // the last fetch that answered (changed or not)
  friend bool operator==(const SourceState&, const SourceState&) = default;
};

// Where one entry came from.
struct SourceMark {
  std::string source;
  std::time_t seen = 0;       // last read in the source
  std::time_t goneSince = 0;  // the first read that no longer held it; 0 while it does
  friend bool operator==(const SourceMark&, const SourceMark&) = default;
};

struct SourceBook {
  std::map<std::string, SourceState> sources;  // by source name
  std::map<std::string, SourceMark> boards;    // by CP437 board name
  friend bool operator==(const SourceBook&, const SourceBook&) = default;
};

struct SourceBookRead {
  SourceBook book;
  std::vector<std::string> problems;  // "DIALDEX.SRC line 3: ..."; such lines are left out
  std::string error;  // too large to read: not read at all (see SideFileText)
};

// 1 to 32 letters, digits, '.', '_' or '-': it names a source in lines and
// logs, never a file.
bool ValidSourceName(std::string_view name);

// A value from outside (a server's ETag, say) made fit for a line: printable
// only, at most `limit` bytes.
std::string SourceFieldText(std::string_view text, std::size_t limit = 200);

std::string SourceFileName(const std::string& dataDir);
SourceBookRead ParseSourceBook(std::string_view text, std::string_view fileName);
std::string SourceBookText(const SourceBook& book);
SourceBookRead LoadSourceBook(const std::string& dataDir);
// The caller holds the list lock. Board lines of names not on `records`, or
// of entries without the import mark in `addresses`, are dropped.
void SaveSourceBook(const std::string& dataDir, SourceBook book, const AddressBook& addresses,
                    const std::vector<BbsRecord>& records);

// Whose entry the board `name` is: nullopt for this board's own, "" for an
// import from a source with no name, else the source's name.
std::optional<std::string> EntrySource(const AddressBook& addresses, const SourceBook& sources,
                                       std::string_view name);

}  // namespace dialdex::list
