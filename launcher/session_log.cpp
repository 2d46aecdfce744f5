/*
 * Works out where the sysop log lives, hands that path and the node number to the platform layer,
 * and builds the line that records a session's start.
 */
#include "launcher/session_log.h"

#include <filesystem>

#include "platform/pc/pc_settings.h"

namespace dialdex::launcher {

std::string SysopLogPath(const LauncherSettings& settings, const std::string& dataDir) {
  if (settings.logFile.empty()) return "";
  std::filesystem::path file(settings.logFile);
  if (file.is_relative()) file = std::filesystem::path(dataDir) / file;
  // With an error_code, absolute() reports failure instead of throwing; the path joined so far is
  // then normalised and returned.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  return (ec ? file : absolute).lexically_normal().string();
}

void UseSysopLog(const std::string& logPath, int node) { platform::SetSysopLog(logPath, std::to_string(node)); }

std::string SessionStartEvent(const DropFile& drop, const std::string& callerName, bool anonymous,
                              const std::string& address) {
  // OnStdio() is asked first, so it wins over the comm type, while the number printed later is
  // still commType. What is neither local nor serial reads "telnet".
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
