/*
 * Reads the door's environment variables into one DoorSettings and, in the other direction, builds
 * the list of NAME=value strings that child programs start with. The child list is made from
 * chosen settings instead of the inherited environment, so a variable reaches a child only if it
 * is named here.
 */
#include "door/door_settings.h"

#include <utility>

namespace dialdex::door {
namespace {

bool On(const platform::EnvironmentLookup& lookup, const char* name) {
  return platform::Variable(lookup, name) == "yes";
}

}  // namespace

DoorSettings ReadDoorSettings(const platform::EnvironmentLookup& lookup) {
  DoorSettings s;
  s.slbbs = platform::Variable(lookup, "SLBBS");
  // Looked up directly to keep unset apart from empty: a variable set to nothing still gives
  // hasCaller true, with an empty caller.
  const char* caller = lookup ? lookup("DIALDEX_CALLER") : nullptr;
  s.hasCaller = caller != nullptr;
  s.caller = caller != nullptr ? caller : "";
  s.switches.askAddress = On(lookup, "DIALDEX_ASK_ADDRESS");
  s.switches.offerSyncterm = On(lookup, "DIALDEX_OFFER_SYNCTERM");
  s.switches.lineRecodes = On(lookup, "DIALDEX_LINE_RECODES");
  s.switches.cleanLine = On(lookup, "DIALDEX_CLEAN_LINE");
  s.path = platform::Variable(lookup, "PATH");
  s.home = platform::Variable(lookup, "HOME");
  s.dosadapt = platform::Variable(lookup, "DIALDEX_DOSADAPT");
  return s;
}

std::vector<std::string> ChildEnvironmentOf(const DoorSettings& door, const platform::PcSettings& pc,
                                            const platform::TerminalSettings& terminal) {
  // Holds pointers to the arguments' strings, which outlive this local table.
  std::vector<std::pair<std::string, const std::string*>> given = {
      {"PATH", &door.path},           {"HOME", &door.home},         {"TERM", &terminal.term},
      {"LC_ALL", &terminal.lcAll},    {"LC_CTYPE", &terminal.lcCtype}, {"LANG", &terminal.lang},
      {"DIALDEX_DOSADAPT", &door.dosadapt}, {"DIALDEX_STRICT_MODES", &pc.strictModes},
      {"DIALDEX_BOARD_GROUP", &pc.boardGroup}, {"DIALDEX_LOG", &pc.logFile}, {"DIALDEX_NODE", &pc.node}};
  // The letter picks the slot: DIALDEX_DRIVE_C takes drives[2], and Z takes drives[25].
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    given.emplace_back(std::string("DIALDEX_DRIVE_") + letter, &pc.drives[static_cast<std::size_t>(letter - 'A')]);
  std::vector<std::string> env;
  // An empty setting is left out altogether, so the child sees it as unset.
  for (const auto& [name, value] : given)
    if (!value->empty()) env.push_back(name + "=" + *value);
  return env;
}

}  // namespace dialdex::door
