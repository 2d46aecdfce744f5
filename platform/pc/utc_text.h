#pragma once
// A moment as text in UTC, as the list's files, exports and pages write it:
// the same on every machine, whatever its zone.
#include <ctime>
#include <string>

namespace dialdex::platform {

// `when` through strftime's `format`, in UTC.
std::string UtcText(std::time_t when, const char* format);

}  // namespace dialdex::platform
