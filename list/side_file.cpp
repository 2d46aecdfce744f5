/*
 * Reads, writes and splits the tab-separated text files kept beside the list. ReadSideFileRecords
 * cuts a text with SideFileLines and SplitTabs, hands the fields of each line to the caller's
 * callback and collects the complaints. For writing, KeepsLine tells which names may have a line
 * and PrintableOnly drops the bytes that would break one. A missing file reads as empty text and
 * an overlong one as an error string; other file errors end the program.
 */
#include "list/side_file.h"

#include <algorithm>

#include "platform/pc/bounded_read.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/log_text.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::list {

SideFileText ReadSideFile(const std::string& dosName) {
  const platform::ResolvedName resolved = platform::ResolveDosName(dosName);
  if (resolved.error == platform::dos_error::kFileNotFound || resolved.error == platform::dos_error::kPathNotFound)
    return {};
  if (resolved.error != 0) platform::RunError(resolved.Result(), "open", dosName);
  // Bounded as the host's files are: a sparse file of gigabytes costs one
  // read of the limit, never the memory of its size.
  platform::BoundedFile read = platform::ReadBoundedFile(resolved.hostPath, kSideFileLimit);
  if (read.result == platform::dos_error::kFileNotFound) return {};  // replaced away meanwhile
  if (read.result != 0) platform::RunError(read.result, "read", dosName);
  if (read.tooLong) {
    const std::string error = platform::VisibleUtf8(dosName) + ": larger than 1 MiB, more than 120 boards need; not read";
    platform::LogEvent(error);
    return {"", error};
  }
  return {std::move(read.bytes), ""};
}

void WriteSideFile(const std::string& dosName, std::string_view text) {
  if (int e = platform::ReplaceFile(dosName, text); e != 0) platform::RunError(e, "write", dosName);
}

void WriteSideFileOrNone(const std::string& dosName, std::string_view text) {
  std::int64_t size = 0;
  // Only empty text with no file is skipped. Empty text over an existing file is still written, so
  // that its old lines go.
  if (text.empty() && !platform::FindFirstFile(dosName, &size)) return;  // no file needed yet
  WriteSideFile(dosName, text);
}

std::vector<std::string> ReadSideFileRecords(
    std::string_view text, std::string_view fileName,
    const std::function<std::string(const std::vector<std::string_view>& fields)>& take) {
  std::vector<std::string> problems;
  int number = 0;
  for (std::string_view line : SideFileLines(text)) {
    ++number;
    if (line.empty()) continue;
    if (std::string why = take(SplitTabs(line)); !why.empty())
      problems.push_back(platform::VisibleUtf8(fileName) + " line " + std::to_string(number) + ": " +
                         platform::VisibleText(why));
  }
  return problems;
}

// The views point into the caller's text and hold only as long as it does; the same goes for
// SplitTabs.
std::vector<std::string_view> SideFileLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a further LF, end is npos and substr takes the rest, so an unterminated last line
    // still counts.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  // There is one field more than there are tabs, and an empty line gives one empty field, so
  // callers may read index 0 unchecked.
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool KeyableName(std::string_view name) {
  return !name.empty() && name.find_first_of("\t\r\n") == std::string_view::npos;
}

bool OnList(const std::vector<BbsRecord>& records, std::string_view name) {
  return std::any_of(records.begin(), records.end(), [&](const BbsRecord& r) { return r.name.View() == name; });
}

bool KeepsLine(const std::vector<BbsRecord>& records, std::string_view name) {
  return KeyableName(name) && OnList(records, name);
}

std::string PrintableOnly(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Through a signed char, bytes from 0x80 up would be negative and dropped as control
    // characters; the cast keeps them.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) out += c;
  }
  return out;
}

}  // namespace dialdex::list
