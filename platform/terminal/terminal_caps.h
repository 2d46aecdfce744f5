#pragma once
// What the caller's terminal says it can do, beyond the sequences every ANSI
// BBS terminal knows, taken from its answer to a device-attributes question
// (CSI c). A terminal that does not answer has none of them.
#include <optional>
#include <string_view>

namespace dialdex::platform {

struct TerminalCaps {
  bool rep = false;  // CSI n b: the glyph just written, n more times
  bool ech = false;  // CSI n X: erase n cells from the cursor
  bool vpa = false;  // CSI n d: to row n, the column kept
  bool cha = false;  // CSI n G: to column n, the row kept
  bool el1 = false;  // CSI 1 K: erase the row up to the cursor
  // BS: back one column, erasing nothing. Every terminal that answers takes
  // it so; some BBS terminals that do not answer erase as they go back.
  bool bs = false;
  bool hpa = false;  // CSI n `: to column n, the row kept (as CHA)
  bool operator==(const TerminalCaps&) const = default;
};

// Whether the terminal answered at all: every answer brings something.
inline bool Answered(const TerminalCaps& caps) { return caps != TerminalCaps{}; }

// The questions: the first goes to every terminal that may answer; the
// second only to a CTerm, whose first answer names it.
inline constexpr std::string_view kDeviceQuestion = "\x1b[c";
inline constexpr std::string_view kCtermQuestion = "\x1b[<c";
// Where is the cursor: the answer (CSI row ; column R) comes once the
// terminal has had everything before the question, which is what the door
// asks it for (see LinePace).
inline constexpr std::string_view kWhereQuestion = "\x1b[6n";

struct DeviceAnswer {
  enum class Kind { kCterm, kCtermExtensions, kDec } kind;
  TerminalCaps caps;
};

// An answer as the key decoder takes it out of the input: the parameter
// bytes between CSI and the final 'c' ("=67;84;101;114;109;1;316",
// "?64;1;2;6;22"). Nothing when they are not a device answer. A CTerm's
// revision comes as its major and minor ("1;316": 1.316) or as one number,
// taken as the minor of major 1 ("316": 1.316), the major CTerm has always
// had.
std::optional<DeviceAnswer> ParseDeviceAnswer(std::string_view params);

}  // namespace dialdex::platform
