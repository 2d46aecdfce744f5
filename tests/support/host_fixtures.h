#pragma once
// The door's configuration and the host's files as most tests want them: the
// list's area code and town, one caller on node 1 of 1. Header-only, like
// the file images it builds on, so that tests linking no host library can
// write them too.
#include <cstdint>
#include <ctime>
#include <string>

#include "present_host/host_file_images.h"

namespace dialdex::test_support {

// DIALDEX.CFG: the host path on line 1, lines 2-7 empty, then area code
// (555), town TESTVILLE, ON. and kill access 100.
inline std::string DoorConfigText(const std::string& hostPath = "") {
  return hostPath + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n(555)\r\nTESTVILLE, ON.\r\n100\r\n";
}

// The caller's logon time as the host keeps it: minutesAgo before now, in
// local time, as the door's clock reads it.
inline void SetLogonMinutesAgo(present_host::StandInHostFiles& files, int minutesAgo) {
  const std::time_t t = std::time(nullptr) - static_cast<std::time_t>(minutesAgo) * 60;
  std::tm local{};
  localtime_r(&t, &local);
  files.logonHour = static_cast<std::uint8_t>(local.tm_hour);
  files.logonMinute = static_cast<std::uint8_t>(local.tm_min);
}

// ANN CALLER (level 20) on node 1 of 1, logged on just now; USER.SL2 and
// NODES.SL2 in dataDir as CONFIG.SL2 names it.
inline present_host::StandInHostFiles CallerLoggedOnNow(const std::string& dataDir) {
  present_host::StandInHostFiles files;
  files.dataDir = dataDir;
  SetLogonMinutesAgo(files, 0);
  return files;
}

}  // namespace dialdex::test_support
