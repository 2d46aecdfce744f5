#pragma once
// The door's screen: its title, its colours (PC colour numbers) and its fixed
// rows. The keys it reads are the platform's (platform/terminal/keys.h).
#include <string_view>

#include "toolkit/field_editor.h"

namespace dialdex::door {

inline constexpr std::string_view kDoorTitle = "DIALDEX v1.01 - By Halvorsk";

inline constexpr int kBlack = 0, kBlue = 1, kRed = 4, kLightGrey = 7, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightMagenta = 13, kYellow = 14, kWhite = 15;

// Every field the caller types in.
inline constexpr toolkit::FieldStyle kFieldStyle{};

inline constexpr int kScreenWidth = 80;
// The zoom view and the entry form: the door's title, the screen's own title
// under it. They and the list page: the frame from row 5, the first entry line
// under its column heads.
inline constexpr int kTitleRow = 2;
inline constexpr int kSubtitleRow = 3;
inline constexpr int kFrameTopRow = 5;
inline constexpr int kFirstEntryRow = 8;
inline constexpr int kPromptRow = 20;    // what an Add field asks for
inline constexpr int kBarRow = 23;       // the command bar, every prompt, question and message
inline constexpr int kMessageRow = 24;   // the bar's descriptions; Add's messages
inline constexpr int kStatusRow = 25;    // the host's status line
// The door's window leaves the status line alone.
inline constexpr int kWindowRows = kStatusRow - 1;

}  // namespace dialdex::door
