#include "launcher/settings.h"

#include <sys/stat.h>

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
    if (line.empty() || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    auto fail = [&](const std::string& why) {
      result.error = "line " + std::to_string(lineNo) + ": " + why;
      return result;
    };
    if (eq == std::string::npos) return fail("\"" + line + "\" is not key = value");
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    auto number = [&](int& into, int lo, int hi) {
      std::optional<int> n = Number(value, lo, hi);
      if (!n) return false;
      into = *n;
      return true;
    };
    auto range = [&](int lo, int hi) {
      return key + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    };
    if (key == "board_name") {
      s.boardName = value;
    } else if (key == "node_count") {
      if (!number(s.nodeCount, 1, 255)) return fail(range(1, 255));
    } else if (key == "status_fg") {
      if (!number(s.statusFg, 0, 31)) return fail(range(0, 31));
    } else if (key == "status_bg") {
      if (!number(s.statusBg, 0, 7)) return fail(range(0, 7));
    } else if (key == "wait_method") {
      if (!number(s.waitMethod, 0, 2)) return fail(range(0, 2));
    } else if (key == "second_level") {
      if (!number(s.secondLevel, 0, 32767)) return fail(range(0, 32767));
    } else if (key == "flags") {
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
          default: return fail(std::string("flags takes the letters S, A, C, N and I, not '") + c + "'");
        }
      }
    } else if (key == "caller_name") {
      if (value == "alias") {
        s.callerName = CallerNameSource::kAlias;
      } else if (value == "real") {
        s.callerName = CallerNameSource::kRealName;
      } else {
        return fail("caller_name must be alias or real");
      }
    } else if (key == "line_charset") {
      if (value != "cp437" && value != "utf8" && value != "locale") return fail("line_charset must be cp437, utf8 or locale");
      s.lineCharset = value;
    } else if (key == "host_dir") {
      s.hostDir = value;
    } else if (key == "monitor_dir") {
      s.monitorDir = value;
    } else if (key == "dialdex") {
      s.dialdex = value;
    } else {
      return fail("unknown setting \"" + key + "\"");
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
