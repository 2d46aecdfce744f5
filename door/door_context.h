#pragma once
// Everything one run of the door works on, owned by the Door and passed by
// reference to each command.
#include <string>
#include <vector>

#include "door/door_settings.h"
#include "door/page_state.h"
#include "list/bbs_list.h"
#include "host/host_session.h"
#include "platform/terminal/crt.h"
#include "platform/pc/child_program.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

struct DoorContext {
  platform::Crt& crt;
  std::string dataDir;           // the first argument, a prefix joined by concatenation
  toolkit::DoorConfig& config;   // read once after the welcome screen
  list::BbsList& list;
  host::HostSession& host;
  platform::TerminalHandOver* terminal = nullptr;  // the caller's terminal, handed to children
  PageState page{};                                  // what the list screen shows
  std::vector<std::string> addedAddresses{};         // Add: one per entry saved, until the list write
  DoorSwitches switches{};                           // the sysop's optional features
  std::vector<std::string> childEnvironment{};       // what every child starts from (door_settings.h)
};

}  // namespace dialdex::door
