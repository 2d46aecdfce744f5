#pragma once
// dialdex-list on a board another account owns. The tool changes nothing
// there: run as root it would leave files (the list, its lock, the side
// files) that the board's own account can no longer take over, and run as
// anyone else strict modes refuse the board. Either way it says the exact
// command that runs it as the board's account.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace dialdex::listtool {

// The command line that runs `args` (the program first, as it is to be run)
// as `account`: `runuser -u ACCOUNT -- ...` for root, `sudo -u ACCOUNT ...`
// for anyone else, each word quoted for the shell where it needs it.
std::string RunAsCommand(std::string_view account, bool asRoot, const std::vector<std::string>& args);

// "" when the board in `boardDir` is the running user's (or root's, or it is
// not there yet), else the refusal's reason with the command to run instead.
// Root is refused whatever the policy; anyone else only under strict modes
// (`strict`), which refuse such a board anyway.
std::string ForeignBoardRefusal(const std::string& boardDir, bool strict, int argc, char** argv);

}  // namespace dialdex::listtool
