/*
 * Reads a feature switch from the environment; case counts, so "YES" is off.
 */
#include "door/environment_switch.h"

#include <cstdlib>
#include <string_view>

namespace dialdex::door {

bool SwitchedOn(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && std::string_view(value) == "yes";
}

}  // namespace dialdex::door
