#include "door/door_settings.h"

namespace dialdex::door {
namespace {

bool On(const platform::EnvironmentLookup& lookup, const char* name) {
  return platform::Variable(lookup, name) == "yes";
}

}  // namespace

DoorSettings ReadDoorSettings(const platform::EnvironmentLookup& lookup) {
  DoorSettings s;
  s.slbbs = platform::Variable(lookup, "SLBBS");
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
  std::vector<std::string> env;
  const auto add = [&env](const std::string& name, const std::string& value) {
    if (!value.empty()) env.push_back(name + "=" + value);
  };
  add("PATH", door.path);
  add("HOME", door.home);
  add("TERM", terminal.term);
  add("LC_ALL", terminal.lcAll);
  add("LC_CTYPE", terminal.lcCtype);
  add("LANG", terminal.lang);
  add("DIALDEX_DOSADAPT", door.dosadapt);
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    add(std::string("DIALDEX_DRIVE_") + letter, pc.drives[static_cast<std::size_t>(letter - 'A')]);
  add("DIALDEX_STRICT_MODES", pc.strictModes);
  add("DIALDEX_BOARD_GROUP", pc.boardGroup);
  add("DIALDEX_LOG", pc.logFile);
  add("DIALDEX_NODE", pc.node);
  return env;
}

}  // namespace dialdex::door
