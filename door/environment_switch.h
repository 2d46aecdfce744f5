#pragma once
// The door's optional features, each turned on by the sysop with an
// environment variable set to "yes".
namespace dialdex::door {

// Set, and to exactly "yes": any other value leaves the feature off.
bool SwitchedOn(const char* variable);

}  // namespace dialdex::door
