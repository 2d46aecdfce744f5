#include "launcher/settings.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace dialdex::launcher {
namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

std::optional<int> Number(const std::string& t, int lo, int hi) {
  if (t.empty() || t.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

struct NumberKey {
  std::string_view key;
  int LauncherSettings::*field;
  int lo, hi;
};

constexpr std::array<NumberKey, 6> kNumberKeys = {{
    {"node_count", &LauncherSettings::nodeCount, 1, 255},
    {"status_fg", &LauncherSettings::statusFg, 0, 31},
    {"status_bg", &LauncherSettings::statusBg, 0, 7},
    {"wait_method", &LauncherSettings::waitMethod, 0, 2},
    {"second_level", &LauncherSettings::secondLevel, 0, 32767},
    {"idle_minutes", &LauncherSettings::idleMinutes, 0, 1440},
}};

// Values taken as they stand.
struct TextKey {
  std::string_view key;
  std::string LauncherSettings::*field;
};

constexpr std::array<TextKey, 5> kTextKeys = {{
    {"board_name", &LauncherSettings::boardName},
    {"host_dir", &LauncherSettings::hostDir},
    {"monitor_dir", &LauncherSettings::monitorDir},
    {"dialdex", &LauncherSettings::dialdex},
    {"log_file", &LauncherSettings::logFile},
}};

// Each Apply step returns what is wrong with the value, or "" when it was taken.
std::string ApplyFlags(LauncherSettings& s, const std::string& value) {
  s.flagS = s.flagA = s.flagC = s.flagNl = s.flagI = false;
  for (char c : value) {
    switch (c) {
      case 'S': case 's': s.flagS = true; break;
      case 'A': case 'a': s.flagA = true; break;
      case 'C': case 'c': s.flagC = true; break;
      case 'N': case 'n': s.flagNl = true; break;
      case 'L': case 'l': break;  // "Nl" may be written whole
      case 'I': case 'i': s.flagI = true; break;
      case ' ': case ',': break;
      default: return std::string("flags takes the letters S, A, C, N and I, not '") + c + "'";
    }
  }
  return "";
}

std::string ApplyCallerName(LauncherSettings& s, const std::string& value) {
  if (value == "alias") {
    s.callerName = CallerNameSource::kAlias;
  } else if (value == "real") {
    s.callerName = CallerNameSource::kRealName;
  } else {
    return "caller_name must be alias or real";
  }
  return "";
}

std::string ApplyLineCharset(LauncherSettings& s, const std::string& value) {
  if (value != "cp437" && value != "utf8" && value != "terminal" && value != "locale")
    return "line_charset must be cp437, utf8, terminal or locale";
  s.lineCharset = value;
  return "";
}

std::string ApplySetting(LauncherSettings& s, const std::string& key, const std::string& value) {
  for (const NumberKey& n : kNumberKeys) {
    if (key != n.key) continue;
    std::optional<int> v = Number(value, n.lo, n.hi);
    if (!v) return key + " must be a number from " + std::to_string(n.lo) + " to " + std::to_string(n.hi);
    s.*n.field = *v;
    return "";
  }
  for (const TextKey& t : kTextKeys) {
    if (key != t.key) continue;
    s.*t.field = value;
    return "";
  }
  if (key == "flags") return ApplyFlags(s, value);
  if (key == "caller_name") return ApplyCallerName(s, value);
  if (key == "line_charset") return ApplyLineCharset(s, value);
  return "unknown setting \"" + key + "\"";
}

// One line, trimmed: "" when it holds nothing to apply (blank or comment),
// else what is wrong with it or "" once applied.
std::string ApplyLine(LauncherSettings& s, const std::string& line) {
  if (line.empty() || line[0] == '#') return "";
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return "\"" + line + "\" is not key = value";
  return ApplySetting(s, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

}  // namespace

SettingsResult ParseLauncherSettings(std::string_view text) {
  LauncherSettings s;
  SettingsResult result;
  int lineNo = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    std::string line = Trim(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    ++lineNo;
    at = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (std::string why = ApplyLine(s, line); !why.empty()) {
      result.error = "line " + std::to_string(lineNo) + ": " + why;
      return result;
    }
  }
  result.settings = std::move(s);
  return result;
}

SettingsResult ReadLauncherSettings(const std::string& path, bool required) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SettingsResult result;
    if (required) {
      result.error = "settings " + path + ": " + std::strerror(errno);
    } else {
      result.settings = LauncherSettings{};
    }
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  SettingsResult result = ParseLauncherSettings(text.str());
  if (!result.settings) result.error = "settings " + path + " " + result.error;
  return result;
}

SettingsResult FindLauncherSettings(const std::optional<std::string>& named, const std::string& dataDir) {
  if (named) return ReadLauncherSettings(*named, true);
  const std::string inData = dataDir + "/dialdex-session.cfg";
  struct stat st{};
  if (::stat(inData.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return ReadLauncherSettings(inData, true);
  return ReadLauncherSettings("dialdex-session.cfg", false);
}

}  // namespace dialdex::launcher
