/*
 * Turns the book of followed sources and imported boards into lines of text and back. Loading
 * passes each line, by its first field, to TakeSource or TakeBoard, which add to one of the book's
 * two maps or return why they cannot. Saving prunes the boards, cleans the source fields and
 * writes what SourceBookText gives. The parsers and SourceBookText must agree on field count and
 * order, or a saved file will not read back.
 */
#include "list/source_book.h"

#include <algorithm>

#include "list/reachability.h"
#include "list/side_file.h"
#include "platform/pc/dos_file.h"

namespace dialdex::list {
namespace {

constexpr std::string_view kSourceKind = "source";
constexpr std::string_view kBoardKind = "board";

std::string TakeSource(const std::vector<std::string_view>& f, SourceBook& book) {
  // The kind word counts as a field, so the name is f[1]. The count is checked before any other
  // field is indexed, and the book is touched only once every field has passed.
  if (f.size() != 6) return "a source line is not six fields";
  if (!ValidSourceName(f[1])) return "'" + SourceFieldText(f[1], 40) + "' is not a source name";
  SourceState s;
  s.location = std::string(f[2]);
  s.etag = std::string(f[3]);
  s.lastModified = std::string(f[4]);
  if (!ParseUtc(f[5], &s.fetched)) return "a time that is not YYYY-MM-DDTHH:MM:SSZ or -";
  if (!book.sources.emplace(std::string(f[1]), std::move(s)).second)
    return "a second line for source " + std::string(f[1]);
  return "";
}

std::string TakeBoard(const std::vector<std::string_view>& f, SourceBook& book) {
  if (f.size() != 5) return "a board line is not five fields";
  if (f[1].empty()) return "no name";
  if (!ValidSourceName(f[2])) return "'" + SourceFieldText(f[2], 40) + "' is not a source name";
  SourceMark m;
  m.source = std::string(f[2]);
  if (!ParseUtc(f[3], &m.seen) || !ParseUtc(f[4], &m.goneSince))
    return "a time that is not YYYY-MM-DDTHH:MM:SSZ or -";
  // emplace leaves an existing key alone, so the first line for a board stands and a later one is
  // only reported.
  if (!book.boards.emplace(std::string(f[1]), std::move(m)).second)
    return "a second line for " + std::string(f[1]);
  return "";
}

void Append(std::string& text, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view f : fields) {
    // Tabs go between fields, not after the last. An empty etag thus leaves two tabs in a row, and
    // the line still splits into the six fields TakeSource asks for.
    if (!first) text += '\t';
    text += f;
    first = false;
  }
  text += "\r\n";
}

}  // namespace

bool ValidSourceName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::string SourceFieldText(std::string_view text, std::size_t limit) {
  // Filtered before it is cut, so the limit counts kept bytes only: "a", a tab and "bcd" with a
  // limit of 3 give "abc".
  std::string out = PrintableOnly(text);
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string SourceFileName(const std::string& dataDir) { return dataDir + "DIALDEX.SRC"; }

SourceBookRead ParseSourceBook(std::string_view text, std::string_view fileName) {
  SourceBookRead read;
  read.problems = ReadSideFileRecords(text, fileName, [&](const std::vector<std::string_view>& fields) {
    if (fields[0] == kSourceKind) return TakeSource(fields, read.book);
    if (fields[0] == kBoardKind) return TakeBoard(fields, read.book);
    return std::string("not a source or board line");
  });
  return read;
}

std::string SourceBookText(const SourceBook& book) {
  std::string text;
  // The maps iterate in key order, so equal books give the same text whatever order their entries
  // were added in.
  for (const auto& [name, s] : book.sources)
    Append(text, {kSourceKind, name, s.location, s.etag, s.lastModified, FormatUtc(s.fetched)});
  for (const auto& [name, m] : book.boards)
    Append(text, {kBoardKind, name, m.source, FormatUtc(m.seen), FormatUtc(m.goneSince)});
  return text;
}

SourceBookRead LoadSourceBook(const std::string& dataDir) {
  return LoadSideFile(SourceFileName(dataDir), ParseSourceBook);
}

// The book comes by value: pruning and cleaning work on this copy and do not show in a book the
// caller keeps.
void SaveSourceBook(const std::string& dataDir, SourceBook book, const AddressBook& addresses,
                    const std::vector<BbsRecord>& records) {
  std::erase_if(book.boards, [&](const auto& item) {
    const auto mark = addresses.find(item.first);
    // The end test has to come first, as mark->second may be read only for a name that was found.
    return mark == addresses.end() || !mark->second.imported || !KeepsLine(records, item.first);
  });
  for (auto& [name, s] : book.sources) {
    // Sysop's text and a server's: neither may break a line.
    s.location = SourceFieldText(s.location, 1024);
    s.etag = SourceFieldText(s.etag);
    s.lastModified = SourceFieldText(s.lastModified);
  }
  WriteSideFileOrNone(SourceFileName(dataDir), SourceBookText(book));
}

std::optional<std::string> EntrySource(const AddressBook& addresses, const SourceBook& sources,
                                       std::string_view name) {
  const auto mark = addresses.find(std::string(name));
  // The import mark decides before the board line is looked up, so a stale line cannot make this
  // board's own entry look imported.
  if (mark == addresses.end() || !mark->second.imported) return std::nullopt;
  const auto board = sources.boards.find(std::string(name));
  return board == sources.boards.end() ? std::string() : board->second.source;
}

}  // namespace dialdex::list
