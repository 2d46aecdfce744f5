#pragma once
// Searching the list as displayed for a part of a name or a phone number.
#include <string_view>

#include "door/door_context.h"

namespace dialdex::door {

inline constexpr std::string_view kSearchCompleteText = "Search Complete.  Press Any Key..";

// Offers every place where the key occurs (letter case aside) in an entry's
// name, in list order; Yes shows that entry in full and ends the search.
void FindByName(DoorContext& ctx, std::string_view searchKey);
// The same over the phone numbers; a key longer than a phone is cut to 13.
void FindByPhone(DoorContext& ctx, std::string_view searchKey);

}  // namespace dialdex::door
