/*
 * Builds the door's environment as a fresh list of NAME=value entries, so an inherited variable
 * gets in only through kPassedToDoor. The rest comes from the settings, the drop file, the node
 * layout and the hand-over values.
 */
#include "launcher/door_environment.h"

#include <cstdlib>

#include "host/door32_source.h"
#include "platform/pc/caller_address.h"

namespace dialdex::launcher {

std::vector<std::string> DoorEnvironment(const LauncherSettings& settings, const DropFile& drop,
                                         const NodeLayout& layout, const DoorHandOver& handOver) {
  std::vector<std::string> env;
  // An empty value adds no entry, so the door finds the variable unset, not empty. Numbers are
  // never empty as text, so an idle limit of 0 is still passed as "0".
  const auto set = [&env](const std::string& name, const std::string& value) {
    if (!value.empty()) env.push_back(name + "=" + value);
  };
  for (const char* name : kPassedToDoor) {
    const char* value = std::getenv(name);
    set(name, value != nullptr ? value : "");
  }
  set(host::kCallerVariable, host::EncodeCaller(handOver.caller));
  set("SLBBS", layout.slbbs);
  set("DIALDEX_MONITOR", layout.monitorFile);
  // Descriptor 0 is a valid line, so only a negative number means none.
  if (handOver.lineFd >= 0) set("DIALDEX_LINE_FD", std::to_string(handOver.lineFd));
  set(platform::kCallerAddressVariable, handOver.callerAddress);
  set("DIALDEX_LIMITS", "host");
  set("DIALDEX_IDLE_MINUTES", std::to_string(settings.idleMinutes));
  if (drop.OnLine()) {
    set("DIALDEX_HOST", "resident");
    // The setting "locale" is expressed by leaving the variable out.
    if (settings.lineCharset != "locale") set("DIALDEX_CHARSET", settings.lineCharset);
  }
  set("DIALDEX_LOG", handOver.logFile);
  set("DIALDEX_NODE", std::to_string(handOver.node));
  // The door checks its paths again, under the policy the launcher used.
  set("DIALDEX_STRICT_MODES", settings.strictModes);
  set("DIALDEX_BOARD_GROUP", settings.boardGroup);
  set("DIALDEX_ASK_ADDRESS", settings.askAddress);
  set("DIALDEX_OFFER_SYNCTERM", settings.offerSyncterm);
  set("DIALDEX_CLEAN_LINE", settings.cleanLine);
  set("DIALDEX_LINE_RECODES", settings.lineRecodes);
  set("DIALDEX_DOSADAPT", settings.dosadapt);
  return env;
}

}  // namespace dialdex::launcher
