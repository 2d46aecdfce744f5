/*
 * Turns a DOOR32.SYS into a DropFile or a one-line error. ReadDoor32 finds the file and reads it
 * up to a size limit, then ParseDoor32 splits the text into eleven lines, converts the numeric
 * ones, checks their ranges and fills the result. The drop is set only after the last check, so a
 * caller never gets a half-filled one.
 */
#include "launcher/drop_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/pc/bounded_read.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::launcher {
namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// A whole decimal number, an optional minus sign included; nothing else.
std::optional<long> Number(std::string_view text) {
  std::string t = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  // A plus sign is taken too and has no effect. A sign with no digits after it leaves i at the end
  // and is refused below.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  if (i == t.size() || t.size() - i > 9) return std::nullopt;  // also keeps it far from overflow
  long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
  }
  return negative ? -v : v;
}

constexpr const char* kLineNames[11] = {"comm type",      "comm handle", "baud rate",     "BBS id",
                                        "user record",    "real name",   "alias",         "security level",
                                        "minutes left",   "emulation",   "node number"};

}  // namespace

DropFileResult ParseDoor32(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // A line break at the very end adds no empty line, because at then equals the text's size: ten
  // lines with a final LF still count as ten.
  while (at < text.size() && lines.size() < 11) {
    std::size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  DropFileResult result;
  if (lines.size() < 11) {
    result.error = "has " + std::to_string(lines.size()) + " lines, DOOR32.SYS needs 11 (line " +
                   std::to_string(lines.size() + 1) + ": " + kLineNames[lines.size()] + " is missing)";
    return result;
  }
  long numbers[11] = {};
  // These are the numeric lines, counted from 0; 3, 5 and 6 hold text and their entries in numbers
  // stay 0.
  for (int i : {0, 1, 2, 4, 7, 8, 9, 10}) {
    std::optional<long> n = Number(lines[static_cast<std::size_t>(i)]);
    if (!n) {
      result.error = "line " + std::to_string(i + 1) + " (" + kLineNames[i] + ") is not a number: \"" +
                     lines[static_cast<std::size_t>(i)] + "\"";
      return result;
    }
    numbers[i] = *n;
  }
  DropFile d;
  // Checked before the cast to CommType below, so that the enum only gets one of its three named
  // values.
  if (numbers[0] < 0 || numbers[0] > 2) {
    result.error = "line 1 (comm type) is " + std::to_string(numbers[0]) + ", not 0 (local), 1 (serial) or 2 (telnet)";
    return result;
  }
  if (numbers[8] < 0) {
    result.error = "line 9 (minutes left) is negative: " + std::to_string(numbers[8]);
    return result;
  }
  if (numbers[9] < 0) {
    result.error = "line 10 (emulation) is negative: " + std::to_string(numbers[9]);
    return result;
  }
  d.commType = static_cast<CommType>(numbers[0]);
  d.handle = numbers[1];
  d.baud = numbers[2];
  d.bbsId = Trim(lines[3]);
  d.userRecord = numbers[4];
  d.realName = Trim(lines[5]);
  d.alias = Trim(lines[6]);
  d.securityLevel = numbers[7];
  d.minutesLeft = numbers[8];
  d.emulation = static_cast<int>(numbers[9]);
  d.node = numbers[10];
  // One of the two names is enough; Trim has already made a name of blanks empty.
  if (d.realName.empty() && d.alias.empty()) {
    result.error = "lines 6 and 7 (real name, alias) are both empty";
    return result;
  }
  result.drop = std::move(d);
  return result;
}

DropFileResult ReadDoor32(const std::string& named) {
  DropFileResult result;
  std::string path = named;
  struct stat st {};
  // Only a missing name starts the search without regard to case. lstat looks at the link itself,
  // so a symbolic link whose target is gone counts as present and is not swapped for another file.
  if (::lstat(named.c_str(), &st) != 0 && errno == ENOENT) {
    const platform::ResolvedName found = platform::ResolveDosName(named);
    // When the search fails too, path keeps the name as given, and the read below reports the
    // error under it.
    if (found.error == 0) path = found.hostPath;
  }
  // A drop file is a few hundred bytes; reading a device or a huge file whole
  // would only exhaust memory, and a FIFO would never end.
  const platform::BoundedFile read = platform::ReadBoundedFile(path, kMaxDropFileSize);
  if (read.result != 0) {
    result.error = "drop file " + path + ": " + platform::DescribeResult(read.result);
    return result;
  }
  if (read.tooLong) {
    result.error = "drop file " + path + " is longer than " + std::to_string(kMaxDropFileSize / 1024) + " KiB";
    return result;
  }
  const std::string& text = read.bytes;
  result = ParseDoor32(text);
  // ParseDoor32's errors start in mid-sentence, as in "has 7 lines", so the path put in front
  // completes them.
  if (!result.drop) result.error = "drop file " + path + " " + result.error;
  return result;
}

}  // namespace dialdex::launcher
