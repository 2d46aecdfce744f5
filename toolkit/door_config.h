#pragma once
// DIALDEX.CFG: the door's ten settings, one to a line, each followed by CR LF.
#include <array>
#include <string>
#include <string_view>

#include "platform/pc/dos_file.h"

namespace dialdex::toolkit {

struct DoorConfig {
  std::string hostPath;
  std::string protocolPath;
  std::string zmodemCmdLine;
  std::string ymodemCmdLine;
  std::string xmodemCmdLine;
  std::string archiverPath;
  std::string archivedListPath;
  std::string areaCode;
  std::string city;
  std::string killAccess;

  // The values in file order (line 1 to line 10).
  std::array<std::string*, 10> Lines() {
    return {&hostPath, &protocolPath, &zmodemCmdLine, &ymodemCmdLine, &xmodemCmdLine,
            &archiverPath, &archivedListPath, &areaCode, &city, &killAccess};
  }
};

// Reads the file by the text reading rules; missing lines read as empty.
// Answers a DOS error code; the values are only changed on success. On a
// failure `failedStep`, when given, receives "open", "read" or "close".
platform::DosResult ReadDoorConfig(std::string_view dosName, DoorConfig& config,
                                   std::string_view* failedStep = nullptr);
// Creates (or truncates) the file and writes the ten values, CR LF after each.
platform::DosResult WriteDoorConfig(std::string_view dosName, const DoorConfig& config);

}  // namespace dialdex::toolkit
