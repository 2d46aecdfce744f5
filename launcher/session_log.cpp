#include "launcher/session_log.h"

#include <cstdlib>
#include <filesystem>

namespace dialdex::launcher {

std::string SysopLogPath(const LauncherSettings& settings, const std::string& dataDir) {
  if (settings.logFile.empty()) return "";
  std::filesystem::path file(settings.logFile);
  if (file.is_relative()) file = std::filesystem::path(dataDir) / file;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return (ec ? file : absolute).lexically_normal().string();
}

void ExportSysopLog(const std::string& logPath, int node) {
  if (logPath.empty()) {
    ::unsetenv("DIALDEX_LOG");
  } else {
    ::setenv("DIALDEX_LOG", logPath.c_str(), 1);
  }
  ::setenv("DIALDEX_NODE", std::to_string(node).c_str(), 1);
}

std::string SessionStartEvent(const DropFile& drop, const std::string& callerName, bool anonymous,
                              const std::string& address) {
  const char* line = drop.OnStdio()                       ? "stdio"
                     : drop.commType == CommType::kLocal    ? "local"
                     : drop.commType == CommType::kSerial ? "serial"
                                                          : "telnet";
  return "session start: caller " + callerName + (anonymous ? " (anonymous)" : "") +
         (address.empty() ? "" : " from " + address) + ", comm type " +
         std::to_string(static_cast<int>(drop.commType)) + " (" + line + "), time limit " +
         std::to_string(drop.minutesLeft) + " minutes";
}

}  // namespace dialdex::launcher
