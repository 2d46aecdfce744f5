#include "host/door32_source.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace dialdex::host {
namespace {

template <typename Int>
bool ParseInt(std::string_view text, Int& out, long lo, long hi) {
  long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi) return false;
  out = static_cast<Int>(v);
  return true;
}

bool ParseFlag(std::string_view text, bool& out) {
  if (text != "0" && text != "1") return false;
  out = text == "1";
  return true;
}

// One row per field that crosses from the launcher to the door: a new field
// of CallerInfo that a launcher knows gets its row here.
struct Field {
  const char* key;
  std::function<std::string(const CallerInfo&)> put;
  std::function<bool(std::string_view, CallerInfo&)> take;
};

template <typename Int>
Field Number(const char* key, Int CallerInfo::*member, long lo, long hi) {
  return Field{key, [member](const CallerInfo& c) { return std::to_string(c.*member); },
               [member, lo, hi](std::string_view t, CallerInfo& c) { return ParseInt(t, c.*member, lo, hi); }};
}

Field Text(const char* key, std::string CallerInfo::*member) {
  return Field{key, [member](const CallerInfo& c) { return c.*member; },
               [member](std::string_view t, CallerInfo& c) { return (c.*member = std::string(t)).size() <= 255; }};
}

Field Flag(const char* key, bool HostFlags::*member) {
  return Field{key, [member](const CallerInfo& c) { return std::string(c.flags.*member ? "1" : "0"); },
               [member](std::string_view t, CallerInfo& c) { return ParseFlag(t, c.flags.*member); }};
}

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      Text("name", &CallerInfo::name),
      Number("access", &CallerInfo::accessLevel, 0, 32767),
      Number("second_level", &CallerInfo::secondLevel, -32768, 32767),
      Field{"logon", [](const CallerInfo& c) { return std::to_string(c.logonTime.hour * 60 + c.logonTime.minute); },
            [](std::string_view t, CallerInfo& c) {
              int minutes = 0;
              if (!ParseInt(t, minutes, 0, 1439)) return false;
              c.logonTime = ClockTime{minutes / 60, minutes % 60};
              return true;
            }},
      Number("time_limit", &CallerInfo::timeLimit, -32768, 32767),
      Text("board", &CallerInfo::boardName),
      Field{"ansi", [](const CallerInfo& c) { return std::string(c.ansi ? "1" : "0"); },
            [](std::string_view t, CallerInfo& c) { return ParseFlag(t, c.ansi); }},
      Number("node", &CallerInfo::node, 0, 255),
      Number("status_fg", &CallerInfo::statusFg, 0, 255),
      Number("status_bg", &CallerInfo::statusBg, 0, 255),
      Flag("flag_s", &HostFlags::s),
      Flag("flag_a", &HostFlags::a),
      Flag("flag_c", &HostFlags::c),
      Flag("flag_nl", &HostFlags::nl),
      Flag("flag_i", &HostFlags::i),
  };
  return fields;
}

}  // namespace

std::string EncodeCaller(const CallerInfo& caller) {
  std::string text;
  for (const Field& f : Fields()) {
    const std::string value = f.put(caller);
    if (value.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) return "";
    text += std::string(f.key) + "=" + value + "\n";
  }
  return text;
}

std::optional<CallerInfo> DecodeCaller(std::string_view text) {
  CallerInfo caller;
  std::set<std::string_view> seen;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    bool known = false;
    for (const Field& f : Fields()) {
      if (key != f.key) continue;
      if (!f.take(line.substr(eq + 1), caller)) return std::nullopt;
      known = seen.insert(f.key).second;
    }
    if (!known) return std::nullopt;
  }
  if (seen.size() != Fields().size()) return std::nullopt;
  caller.named = true;
  return caller;
}

std::unique_ptr<HostSource> Door32SourceFromEnvironment() {
  const char* text = std::getenv(kCallerVariable);
  if (text == nullptr) return nullptr;
  std::optional<CallerInfo> caller = DecodeCaller(text);
  if (!caller) return nullptr;
  return std::make_unique<Door32Source>(std::move(*caller));
}

}  // namespace dialdex::host
