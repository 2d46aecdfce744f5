#pragma once
// dialdex-config: one screen with the door's ten settings, edited in turn,
// then saved to hostPath + DIALDEX.CFG or not.
#include <array>
#include <string>
#include <string_view>

#include "platform/terminal/crt.h"
#include "toolkit/door_config.h"
#include "toolkit/video.h"

namespace dialdex::config {

inline constexpr std::string_view kConfigFileName = "DIALDEX.CFG";
inline constexpr std::string_view kTitle = "DIALDEX v1.01 - By Halvorsk";
inline constexpr std::string_view kSubtitle = "Door Configuration Program";
inline constexpr std::string_view kSaveQuestion = "Save Config file? ";
inline constexpr std::string_view kSavedMessage = "Configuration File Saved.";
inline constexpr std::string_view kNotSavedMessage = "Configuration File Not Saved.";
inline constexpr int kQuestionRow = 24;  // below the box; the door asks on 23

struct ConfigField {
  std::string_view label;
  int labelColumn;
  int labelRow;
  int fieldColumn;
  int fieldRow;
  int maxLength;
  std::string toolkit::DoorConfig::*value;
};

// In the order the fields are edited. The access level sits beside the area
// code on the screen although it is the file's last line.
inline const std::array<ConfigField, 10> kConfigFields{{
    {"Path to CONFIG.SL2/DIALDEX.CFG: ", 4, 6, 38, 6, 35, &toolkit::DoorConfig::hostPath},
    {"Full Path to DSZ/GSZ Protocol: ", 4, 8, 38, 8, 35, &toolkit::DoorConfig::protocolPath},
    {"DSZ/GSZ ZMODEM Protocol Cmd Line: ", 4, 10, 38, 10, 35, &toolkit::DoorConfig::zmodemCmdLine},
    {"DSZ/GSZ YMODEM Protocol Cmd Line: ", 4, 12, 38, 12, 35, &toolkit::DoorConfig::ymodemCmdLine},
    {"DSZ/GSZ XMODEM Protocol Cmd Line: ", 4, 14, 38, 14, 35, &toolkit::DoorConfig::xmodemCmdLine},
    {"Full Path to Archivers: ", 4, 16, 38, 16, 35, &toolkit::DoorConfig::archiverPath},
    {"Full Path to ARCHIVED List: ", 4, 18, 38, 18, 35, &toolkit::DoorConfig::archivedListPath},
    {"Your Areacode (In brackets): ", 4, 20, 38, 20, 5, &toolkit::DoorConfig::areaCode},
    {"Access to Kill Entry: ", 48, 20, 70, 20, 3, &toolkit::DoorConfig::killAccess},
    {"Your City, Province/State: ", 4, 22, 38, 22, 35, &toolkit::DoorConfig::city},
}};

// Reads DIALDEX.CFG from the current directory when there is one, writes the
// titles and the box, and edits the ten fields in order. An existing file that
// cannot be read ends the program with its run-time I/O error.
void EditDoorConfig(platform::Crt& crt, toolkit::DoorConfig& config);

// The whole program on an open console: edit, ask, save or not, say which.
// Answers the exit code (0); a file that cannot be written ends the program
// through RunError.
int RunConfigProgram(platform::Crt& crt);

}  // namespace dialdex::config
