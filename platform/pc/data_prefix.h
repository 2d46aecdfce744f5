#pragma once
// The data prefix of the door and dialdex-list. File names are the prefix
// joined with the name as it stands ("/srv/bbs/" + "DIALDEX.DAT"); a prefix
// that names an existing directory but lacks its trailing separator would
// make "/srv/bbs/listsDIALDEX.DAT" beside it, so it gets the separator.
#include <string>

namespace dialdex::platform {

// The prefix as files are joined to it: an existing directory ends with '/',
// anything else (empty, a name's beginning, missing) is kept as given.
std::string DataPrefix(std::string given);

}  // namespace dialdex::platform
