#pragma once
// Add, Edit, Kill and Find: the commands that change or search the list.
#include <string>

#include "door/door_context.h"
#include "toolkit/command_bar.h"

namespace dialdex::door {

// The command loop's Add (a full list is refused with a message over the
// title), Edit, Kill and Find commands, each up to (not including) the loop's
// RefreshStatus.
void RunAddCommand(DoorContext& ctx);
void RunEditCommand(DoorContext& ctx);
void RunKillCommand(DoorContext& ctx);
void RunFindCommand(DoorContext& ctx, toolkit::CommandBar& searchBar);

}  // namespace dialdex::door
