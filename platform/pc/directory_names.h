#pragma once
// The names a host directory lists, for the lookups that cannot go by one
// exact spelling: a name matched without regard to case, a DOS wildcard, the
// temporaries a killed rewrite left; and a name joined to its directory.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dialdex::platform {

// The names in the host directory `dir` ("" is the current one) that `keep`
// accepts ("." and ".." are offered too), in the order the directory gives
// them. None when it cannot be opened; *openError then says why (else 0).
std::vector<std::string> NamesIn(const std::string& dir, const std::function<bool(std::string_view)>& keep,
                                 int* openError = nullptr);

// `name` in the host directory `dir` ("" is the current one).
std::string JoinPath(const std::string& dir, std::string_view name);

}  // namespace dialdex::platform
