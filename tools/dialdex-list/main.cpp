// dialdex-list: export, import and check the door's list file.
#include <cstdlib>
#include <iostream>

#include "listtool/list_tool.h"
#include "platform/pc/pc_settings.h"
#include "platform/pc/halt.h"

int main(int argc, char** argv) {
  // Its settings beyond the command line, read once: the log, strict modes,
  // the drives, the caller's address for an import's line, and SLBBS.
  dialdex::platform::InstallPcSettings(dialdex::platform::ReadPcSettings(std::getenv));
  const char* slbbs = std::getenv("SLBBS");
  try {
    return dialdex::listtool::RunListTool(argc, argv, std::cin, std::cout, std::cerr, slbbs != nullptr ? slbbs : "");
  } catch (const dialdex::platform::HaltSignal& halt) {
    return halt.code;
  }
}
