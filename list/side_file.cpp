/*
 * Gives the tab-separated side files their common reading, writing and line splitting.
 * ReadSideFile fetches the whole text, and ReadSideFileRecords cuts it with SideFileLines and
 * SplitTabs and leaves the meaning of the fields to the caller's function. Lines and fields are
 * views into the text passed in, so that text must outlive them.
 */
#include "list/side_file.h"

#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::list {

std::string ReadSideFile(const std::string& dosName) {
  std::int64_t size = 0;
  if (!platform::FindFirstFile(dosName, &size)) return {};
  platform::DosFile f;
  if (int e = f.OpenRead(dosName); e != 0) platform::RunError(e, "open", dosName);
  // The size is asked again of the open file, replacing the one the search gave, so that the
  // buffer fits the file actually opened.
  if (int e = f.Size(&size); e != 0) platform::RunError(e, "read", dosName);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (int e = f.ReadExact(text.data(), text.size()); e != 0) platform::RunError(e, "read", dosName);
  if (int e = f.Close(); e != 0) platform::RunError(e, "close", dosName);
  return text;
}

void WriteSideFile(const std::string& dosName, std::string_view text) {
  if (int e = platform::ReplaceFile(dosName, text); e != 0) platform::RunError(e, "write", dosName);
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
      problems.push_back(std::string(fileName) + " line " + std::to_string(number) + ": " + why);
  }
  return problems;
}

std::vector<std::string_view> SideFileLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // "A\r\nB\n" gives "A" and "B": after the last LF nothing is left and the loop ends. A last line
  // without LF is still taken, and the break then ends the loop.
  while (!text.empty()) {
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
  for (;;) {
    // The count is one more than the tabs: "A\t\tB" gives "A", "" and "B", and an empty line gives
    // one empty field. Empty fields keep their place, so callers can go by position.
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool KeyableName(std::string_view name) {
  return !name.empty() && name.find_first_of("\t\r\n") == std::string_view::npos;
}

std::string PrintableOnly(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // dropped as control characters.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) out += c;
  }
  return out;
}

}  // namespace dialdex::list
