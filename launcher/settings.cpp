/*
 * Turns the launcher's key = value settings into a LauncherSettings and decides whether the files
 * and directories around a session may be used. Text goes line by line through ApplyLine and
 * ApplySetting, which return a complaint or an empty string, and the first complaint ends the
 * parse. FindLauncherSettings picks the file, ReadLauncherSettings checks and reads it under a
 * strict-modes policy, and CheckSessionPaths later applies the policy the settings themselves
 * give. A SettingsResult with a nonzero refusal was turned down by policy; one with only an error
 * could not be read or parsed.
 */
#include "launcher/settings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/pc/bounded_read.h"
#include "platform/pc/halt.h"
#include "platform/pc/strict_modes.h"

namespace dialdex::launcher {
namespace {

// Taking '\r' off as well lets files with CRLF line ends parse, since lines are split at '\n'
// alone. Blanks inside the text stay.
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

std::optional<int> Number(const std::string& t, int lo, int hi) {
  // Six digits at most keep v at or below 999999, so the sum below cannot overflow an int. Signs
  // and blanks are refused as non-digits, but leading zeros pass: "0031" gives 31.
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
  // A pointer to member, so that one loop in ApplySetting can store into whichever field the row
  // names.
  int LauncherSettings::*field;
  int lo, hi;
};

// Bounds are inclusive. A key added here must be in kSettingKeys too, or ApplySetting turns it
// down before it looks at this table.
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

constexpr std::array<TextKey, 7> kTextKeys = {{
    {"board_name", &LauncherSettings::boardName},
    {"host_dir", &LauncherSettings::hostDir},
    {"monitor_dir", &LauncherSettings::monitorDir},
    {"dialdex", &LauncherSettings::dialdex},
    {"log_file", &LauncherSettings::logFile},
    {"board_group", &LauncherSettings::boardGroup},
    {"dosadapt", &LauncherSettings::dosadapt},
}};

// Each Apply step returns what is wrong with the value, or "" when it was taken.
std::string ApplyFlags(LauncherSettings& s, const std::string& value) {
  // Cleared first, so the value is the whole set and not an addition to the defaults: "S,Nl"
  // leaves just flagS and flagNl on, and an empty value turns all five off.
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

std::string ApplyStrictModes(LauncherSettings& s, const std::string& value) {
  if (value != "yes" && value != "no") return "strict_modes must be yes or no";
  s.strictModes = value;
  return "";
}

// The key is passed only to name the setting in the complaint; the caller chooses the field.
std::string ApplyYesNo(std::string& field, const std::string& key, const std::string& value) {
  if (value != "yes" && value != "no") return key + " must be yes or no";
  field = value;
  return "";
}

std::string ApplySetting(LauncherSettings& s, const std::string& key, const std::string& value) {
  // This list is the gate for every key, so a new setting needs an entry there as well as a table
  // row or a branch below.
  if (std::find(kSettingKeys.begin(), kSettingKeys.end(), key) == kSettingKeys.end())
    return "unknown setting \"" + key + "\"";
  for (const NumberKey& n : kNumberKeys) {
    if (key != n.key) continue;
    std::optional<int> v = Number(value, n.lo, n.hi);
    if (!v) return key + " must be a number from " + std::to_string(n.lo) + " to " + std::to_string(n.hi);
    // Plain assignment: when a key is repeated in the file, the last value stands.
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
  if (key == "strict_modes") return ApplyStrictModes(s, value);
  if (key == "ask_address") return ApplyYesNo(s.askAddress, key, value);
  if (key == "offer_syncterm") return ApplyYesNo(s.offerSyncterm, key, value);
  if (key == "clean_line") return ApplyYesNo(s.cleanLine, key, value);
  if (key == "line_recodes") return ApplyYesNo(s.lineRecodes, key, value);
  if (key == "source") {
    if (value.empty()) return "source takes NAME LOCATION";
    // Unlike the other keys, source accumulates: each line adds an entry, in file order. Only
    // emptiness is checked here, not the shape of NAME LOCATION.
    s.sources.push_back(value);
    return "";
  }
  // Reached when a key is in kSettingKeys but nothing above handles it.
  return "unknown setting \"" + key + "\"";
}

// One line, trimmed: "" when it holds nothing to apply (blank or comment),
// else what is wrong with it or "" once applied.
std::string ApplyLine(LauncherSettings& s, const std::string& line) {
  if (line.empty() || line[0] == '#') return "";
  // The first '=' splits the line, so a value may hold more of them. A '#' counts as a comment
  // only at the start of the trimmed line; after a value it is part of the value.
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return "\"" + line + "\" is not key = value";
  return ApplySetting(s, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
}

}  // namespace

SettingsResult ParseLauncherSettings(std::string_view text) {
  // Filled privately and moved into the result only at the end, so a bad line never hands back
  // half-applied settings.
  LauncherSettings s;
  SettingsResult result;
  int lineNo = 0;
  std::size_t at = 0;
  // With <=, text ending in '\n' yields one last empty line, which does no harm. A last line
  // without '\n' sets at to size + 1, which ends the loop: for "a\nb", at goes 0, 2, 4.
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

namespace {

constexpr std::size_t kMaxSettingsSize = 64 * 1024;
constexpr char kSettingsName[] = "dialdex-session.cfg";

// The nonzero refusal is what FindLauncherSettings tests to stop its search, and it leaves
// settings unset.
SettingsResult Refused(std::string why) {
  SettingsResult result;
  result.error = std::move(why);
  result.refusal = platform::kStrictModesExit;
  return result;
}

// The settings file's name in `dir` in its one spelling; refused when there
// are two.
SettingsResult FindIn(const std::string& dir, const platform::StrictPolicy& policy, std::string* path) {
  // The refusal check comes before the name is resolved. Success returns an empty result and the
  // answer is in *path, where "" means that no usable name was found and the search may go on.
  if (std::string why = platform::SettingsFileRefusal(dir, kSettingsName, policy); !why.empty())
    return Refused(why);
  const std::string name = dir.empty() ? kSettingsName : (std::filesystem::path(dir) / kSettingsName).string();
  platform::ResolvedName r = platform::ResolveDosName(name);
  *path = r.error == 0 ? r.hostPath : "";
  return {};
}

// On Linux /proc/self/exe links to the running executable, so this does not depend on the working
// directory; "." stands in when the link cannot be read.
std::string SelfDirectory() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// The fallback is returned as it stands, not joined to dataDir, so callers pass it complete.
std::string Within(const std::string& dataDir, const std::string& path, const std::string& otherwise) {
  if (path.empty()) return otherwise;
  const std::filesystem::path p(path);
  return p.is_absolute() ? path : (std::filesystem::path(dataDir) / p).string();
}

}  // namespace

platform::PolicyResult SessionPolicy(const LauncherSettings& settings) {
  const std::string& m = settings.strictModes;
  const std::string& g = settings.boardGroup;
  return platform::ParseStrictPolicy(m.c_str(), g.c_str());
}

// For dataDir "/bbs" and an empty host_dir the host directory is "/bbs/HOST"; with monitor_dir
// empty too, the same directory is listed twice. For the door it is the directory holding the
// program that is listed: "bin/dialdex" gives "/bbs/bin".
std::vector<platform::TrustedPath> SessionTrustedPaths(const LauncherSettings& settings, const std::string& dataDir,
                                                       const std::string& logDir) {
  const std::string hostDir = Within(dataDir, settings.hostDir, dataDir + "/HOST");
  const std::string door = Within(dataDir, settings.dialdex, SelfDirectory() + "/dialdex");
  using platform::Trusted;
  return {{dataDir, Trusted::kDirectory},
          {hostDir, Trusted::kDirectory},
          {Within(dataDir, settings.monitorDir, hostDir), Trusted::kDirectory},
          {std::filesystem::path(door).parent_path().string(), Trusted::kDirectory},
          {logDir, Trusted::kDirectory}};
}

SettingsResult ReadLauncherSettings(const std::string& path, bool required) {
  return ReadLauncherSettings(path, required, platform::ProgramStrictPolicy());
}

SettingsResult ReadLauncherSettings(const std::string& path, bool required, const platform::PolicyResult& policy) {
  // A policy that could not be parsed refuses outright, before the file is touched, rather than
  // falling back to some default.
  if (!policy.error.empty()) return Refused(policy.error);
  if (policy.policy.enabled) {
    if (std::string why = platform::CheckTrustedPath({path, platform::Trusted::kFile}, policy.policy); !why.empty())
      return Refused(why);
  }
  const platform::BoundedFile read = platform::ReadBoundedFile(path, kMaxSettingsSize);
  SettingsResult result;
  // Only a missing file that was not required gives the defaults; any other read failure is an
  // error even when the file is optional.
  if (read.result == platform::dos_error::kFileNotFound && !required) {
    result.settings = LauncherSettings{};
  } else if (read.result != 0) {
    result.error = "settings " + path + ": " + platform::DescribeResult(read.result);
  } else if (read.tooLong) {
    result.error = "settings " + path + " is longer than " + std::to_string(kMaxSettingsSize / 1024) + " KiB";
  } else {
    result = ParseLauncherSettings(read.bytes);
    if (!result.settings) result.error = "settings " + path + " " + result.error;
  }
  return result;
}

SettingsResult FindLauncherSettings(const std::optional<std::string>& named, const std::string& dataDir) {
  return FindLauncherSettings(named, dataDir, platform::ProgramStrictPolicy());
}

// A named file must exist. Otherwise the data directory is tried, then the working directory, and
// the first file found is used alone, never merged with the other. A refusal in either place ends
// the search instead of moving on.
SettingsResult FindLauncherSettings(const std::optional<std::string>& named, const std::string& dataDir,
                                    const platform::PolicyResult& policy) {
  if (named) return ReadLauncherSettings(*named, true, policy);
  // Checked here as well as in ReadLauncherSettings because FindIn uses policy.policy before that
  // call is reached.
  if (!policy.error.empty()) return Refused(policy.error);
  std::string path;
  if (SettingsResult refused = FindIn(dataDir, policy.policy, &path); refused.refusal != 0) return refused;
  if (!path.empty()) return ReadLauncherSettings(path, true, policy);
  if (SettingsResult refused = FindIn("", policy.policy, &path); refused.refusal != 0) return refused;
  // Not required, so having no settings file in either place yields the defaults.
  return ReadLauncherSettings(path.empty() ? kSettingsName : path, false, policy);
}

// Judges by the policy in the settings just read, where finding the file used the one passed in or
// the program's own. Call it before WriteNodeHostFiles; the result is whatever the platform's
// refusal or enforcement call returns.
int CheckSessionPaths(const LauncherSettings& settings, const std::string& dataDir) {
  const platform::PolicyResult policy = SessionPolicy(settings);
  if (!policy.error.empty()) return platform::RefuseUntrusted(policy.error);
  // The door's settings too, before the host files are written for it.
  if (std::string why = platform::SettingsFileRefusal(dataDir, "DIALDEX.CFG", policy.policy); !why.empty())
    return platform::RefuseUntrusted(why, policy.policy);
  return platform::EnforceStrictModes(SessionTrustedPaths(settings, dataDir, platform::SysopLogDirectory()),
                                      policy.policy);
}

}  // namespace dialdex::launcher
