/*
 * Carries a CallerInfo from the launcher to the door as text, one key=value line per field, and
 * reads it back. The table in Fields() drives both EncodeCaller and DecodeCaller, so the two
 * directions cannot differ in their keys. Decoding is all or nothing: an unknown, repeated,
 * missing or malformed field refuses the whole text, and Door32SourceFrom then returns null.
 * sufficientAccess and elapsedMinutes do not cross and keep their defaults.
 */
#include "host/door32_source.h"

#include <charconv>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace dialdex::host {
namespace {

// The number must fill the whole text: "", "12x" and " 12" all fail. The range is checked before
// the cast, so the narrower type holds the value unchanged, and out is not touched on failure.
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
  // Gives the plain value; EncodeCaller does the escaping.
  std::function<std::string(const CallerInfo&)> put;
  // Gets the value already unescaped; false makes DecodeCaller refuse the whole text.
  std::function<bool(std::string_view, CallerInfo&)> take;
};

// The limits must fit the member's type, since ParseInt casts to it after checking them.
template <typename Int>
Field Number(const char* key, Int CallerInfo::*member, long lo, long hi) {
  return Field{key, [member](const CallerInfo& c) { return std::to_string(c.*member); },
               [member, lo, hi](std::string_view t, CallerInfo& c) { return ParseInt(t, c.*member, lo, hi); }};
}

// A value over 255 bytes is refused, not cut. It is stored before it is measured, which does no
// harm because DecodeCaller then drops the caller.
Field Text(const char* key, std::string CallerInfo::*member) {
  return Field{key, [member](const CallerInfo& c) { return c.*member; },
               [member](std::string_view t, CallerInfo& c) { return (c.*member = std::string(t)).size() <= 255; }};
}

Field Flag(const char* key, bool HostFlags::*member) {
  return Field{key, [member](const CallerInfo& c) { return std::string(c.flags.*member ? "1" : "0"); },
               [member](std::string_view t, CallerInfo& c) { return ParseFlag(t, c.flags.*member); }};
}

// Built on the first call and kept, so the key pointers stay good. Its order is the order of the
// encoded lines; decoding takes them in any order.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      Text("name", &CallerInfo::name),
      Number("access", &CallerInfo::accessLevel, 0, 32767),
      Number("second_level", &CallerInfo::secondLevel, -32768, 32767),
      Field{"logon", [](const CallerInfo& c) { return std::to_string(c.logonTime.hour * 60 + c.logonTime.minute); },
            [](std::string_view t, CallerInfo& c) {
              // Minutes since midnight: 13:45 travels as 825, and 825 / 60 = 13 with 825 % 60 = 45
              // left over. 1439 is 23:59.
              int minutes = 0;
              if (!ParseInt(t, minutes, 0, 1439)) return false;
              c.logonTime = ClockTime{minutes / 60, minutes % 60};
              return true;
            }},
      Number("time_limit", &CallerInfo::timeLimit, -32768, 32767),
      Text("board", &CallerInfo::boardName),
      Field{"ansi", [](const CallerInfo& c) { return std::string(c.ansi ? "1" : "0"); },
            [](std::string_view t, CallerInfo& c) { return ParseFlag(t, c.ansi); }},
      Field{"anonymous", [](const CallerInfo& c) { return std::string(c.anonymous ? "1" : "0"); },
            [](std::string_view t, CallerInfo& c) { return ParseFlag(t, c.anonymous); }},
      Number("node", &CallerInfo::node, 0, 255),
      Number("line_speed", &CallerInfo::lineSpeed, 0, 2147483647),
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

// A value is any bytes: '%', the line end and NUL (which an environment
// variable cannot hold) travel as %XX.
std::string Escaped(std::string_view value) {
  // "50%" becomes "50%25" and a line end "%0A". The percent sign has to be escaped itself, or
  // Unescaped would take it for the start of a code.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '%' || c == '\n' || c == '\0') {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    unsigned byte = 0;
    // Two digits must follow the percent sign: in "A%4" i is 1 and the size 3, so the value is
    // refused.
    if (i + 2 >= value.size()) return std::nullopt;
    const auto [end, ec] = std::from_chars(value.data() + i + 1, value.data() + i + 3, byte, 16);
    // Both characters must be hex digits; "%4G" stops after the 4 and is refused.
    if (ec != std::errc{} || end != value.data() + i + 3) return std::nullopt;
    out += static_cast<char>(byte);
    i += 2;
  }
  return out;
}

}  // namespace

std::string EncodeCaller(const CallerInfo& caller) {
  std::string text;
  // Escaped leaves no line end inside a value, so each one written here ends a field.
  for (const Field& f : Fields()) text += std::string(f.key) + "=" + Escaped(f.put(caller)) + "\n";
  return text;
}

std::optional<CallerInfo> DecodeCaller(std::string_view text) {
  CallerInfo caller;
  // Holds views of the table's own keys, which outlast the text being read.
  std::set<std::string_view> seen;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // With no line end left, end is npos and the rest of the text is the line, so the last one may
    // lack its line end.
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The first equals sign splits the line, so a value may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, eq);
    const std::optional<std::string> value = Unescaped(line.substr(eq + 1));
    if (!value) return std::nullopt;
    bool known = false;
    for (const Field& f : Fields()) {
      if (key != f.key) continue;
      if (!f.take(*value, caller)) return std::nullopt;
      // insert reports false for a key already seen, so a repeated key is refused below just like
      // an unknown one.
      known = seen.insert(f.key).second;
    }
    if (!known) return std::nullopt;
  }
  // Repeats are refused above, so equal counts mean that every field arrived.
  if (seen.size() != Fields().size()) return std::nullopt;
  // No line carries this flag: a complete text is what makes the caller named.
  caller.named = true;
  return caller;
}

std::unique_ptr<HostSource> Door32SourceFrom(const char* text) {
  // No text and text that does not decode give the same null, so the result does not tell them
  // apart.
  if (text == nullptr) return nullptr;
  std::optional<CallerInfo> caller = DecodeCaller(text);
  if (!caller) return nullptr;
  return std::make_unique<Door32Source>(std::move(*caller));
}

}  // namespace dialdex::host
