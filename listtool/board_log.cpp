#include "listtool/board_log.h"

#include <cstdlib>
#include <filesystem>

namespace dialdex::listtool {

void UseBoardLog(const std::string& dataDir, bool create) {
  const char* set = std::getenv("DIALDEX_LOG");
  if (set != nullptr && *set != '\0') return;
  const std::string beside = dataDir + "DIALDEX.LOG";
  std::error_code ec;
  if (!create && !std::filesystem::is_regular_file(beside, ec)) return;
  ::setenv("DIALDEX_LOG", beside.c_str(), 1);
}

}  // namespace dialdex::listtool
