// dialdex-list: export, import and check the door's list file.
#include <iostream>

#include "listtool/list_tool.h"
#include "platform/pc/halt.h"

int main(int argc, char** argv) {
  try {
    return dialdex::listtool::RunListTool(argc, argv, std::cin, std::cout, std::cerr);
  } catch (const dialdex::platform::HaltSignal& halt) {
    return halt.code;
  }
}
