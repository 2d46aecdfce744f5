#pragma once
// The small text files kept beside DIALDEX.DAT for what a 371-byte record
// cannot hold (addresses, reachability). One line per board, keyed by the
// board's name as stored, fields separated by tabs, CR LF after each line.
// They are written whole through the atomic replace while the list lock is
// held, so a reader without the lock sees the old file or the new one.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

// What a side file may hold: a list's 120 boards need a few dozen
// kilobytes; a file past this is no file these programs wrote.
inline constexpr std::size_t kSideFileLimit = 1024 * 1024;

struct SideFileText {
  std::string text;
  // A file past kSideFileLimit: not read at all (text is empty), and this
  // one line says so, naming the file. Also in the sysop log.
  std::string error;
};

// The whole file, through the bounded read; empty when it is not there.
// Other file errors end the program with their run-time error.
SideFileText ReadSideFile(const std::string& dosName);
// Replaced whole (run-time error on failure, the old file kept).
void WriteSideFile(const std::string& dosName, std::string_view text);
// The same, but an empty text where there is no file yet makes none.
void WriteSideFileOrNone(const std::string& dosName, std::string_view text);

// The file read whole (ReadSideFile) and parsed as `parse` reads it, with
// the error of a file too large to read.
template <typename Read>
Read LoadSideFile(const std::string& dosName, Read (*parse)(std::string_view text, std::string_view fileName)) {
  SideFileText text = ReadSideFile(dosName);
  Read read = parse(text.text, dosName);
  read.error = std::move(text.error);
  return read;
}

// Lines split at LF (a CR before it dropped); no empty last line.
std::vector<std::string_view> SideFileLines(std::string_view text);
std::vector<std::string_view> SplitTabs(std::string_view line);

// Each line that is not empty, split at its tabs, to `take`, which answers
// why the line cannot be read ("" once it is taken). The answers come back
// in order as "FILE line N: why", control bytes of the file shown
// (platform::VisibleText), so that printing one is safe.
std::vector<std::string> ReadSideFileRecords(
    std::string_view text, std::string_view fileName,
    const std::function<std::string(const std::vector<std::string_view>& fields)>& take);

// A name the side files can key: no tab or line break in it, not empty.
bool KeyableName(std::string_view name);
// Whether a board of that name, as stored, is on `records`.
bool OnList(const std::vector<BbsRecord>& records, std::string_view name);
// Whether a save keeps the board's line: on the list, and keyable.
bool KeepsLine(const std::vector<BbsRecord>& records, std::string_view name);

// Printable text only: control characters and DEL dropped (a tab or line end
// would break a line).
std::string PrintableOnly(std::string_view text);

}  // namespace dialdex::list
