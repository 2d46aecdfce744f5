#pragma once
// The board's sysop log for the list tool's changes: DIALDEX_LOG when set,
// else DIALDEX.LOG beside the list, so that a run from a timer or cron is
// accounted for without a setting.
#include <string>
#include <string_view>

namespace dialdex::listtool {

// Points DIALDEX_LOG at DIALDEX.LOG beside the list when it is not set;
// `create`: also when that file is not there yet (else only when it is).
void UseBoardLog(const std::string& dataDir, bool create);

}  // namespace dialdex::listtool
