#pragma once
// The List command works in archivedListPath (its lock, the text list, the
// archives). A directory that is missing or closed to the door's user is a
// set-up mistake: the caller is told the list could not be packed and stays
// on the board, and the sysop log says why.
#include <optional>
#include <string>
#include <string_view>

#include "door/door_context.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

inline constexpr std::string_view kListNotPackedText = "The list could not be packed.  Press Any Key..";

// Why the list directory cannot be worked in; none when it can.
std::optional<std::string> ListDirFault(const toolkit::DoorConfig& config);

// True when the directory can be worked in; otherwise logs the fault, shows
// kListNotPackedText on the bar row, waits for a key and answers false.
bool ListDirReady(DoorContext& ctx);

}  // namespace dialdex::door
