// dialdex-list: export, import and check the door's list file.
#include <cstdlib>
#include <iostream>

#include "launcher/settings.h"
#include "listtool/list_tool.h"
#include "platform/pc/halt.h"
#include "platform/pc/pc_settings.h"

namespace {

// The sources a board follows are settings of the board, beside the
// launcher's own in dialdex-session.cfg.
dialdex::listtool::SourceSettingsRead ReadSources(const std::string& dataDir) {
  dialdex::listtool::SourceSettingsRead read;
  const dialdex::launcher::SettingsResult found = dialdex::launcher::FindLauncherSettings(std::nullopt, dataDir);
  if (!found.settings) {
    read.error = "dialdex-session.cfg: " + found.error;
    read.code = found.refusal;
    return read;
  }
  read.values = found.settings->sources;
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  // Its settings beyond the command line, read once: the log, strict modes,
  // the drives, the caller's address for an import's line, and SLBBS.
  dialdex::platform::InstallPcSettings(dialdex::platform::ReadPcSettings(std::getenv));
  const char* slbbs = std::getenv("SLBBS");
  try {
    return dialdex::listtool::RunListTool(argc, argv, std::cin, std::cout, std::cerr, ReadSources,
                                          slbbs != nullptr ? slbbs : "");
  } catch (const dialdex::platform::HaltSignal& halt) {
    return halt.code;
  }
}
