#pragma once
// Add: new entries go after the file's own, in the order entered, and the file
// is rewritten once when the caller has done, or on the way out when the
// session ends first (the entries confirmed by then, nothing else).
#include <string_view>

#include "door/door_context.h"

namespace dialdex::door {

inline constexpr std::string_view kAlreadyOnFileText = "That BBS is already on file.  Press Any Key..";
// Shown on row 24 when an Add fills the list: no further entry is begun.
inline constexpr std::string_view kListFullText = "Maximum Number of Entries has been reached.  Press Any Key..";
// Other nodes filled the list while the caller was typing.
inline constexpr std::string_view kSomeNotAddedText =
    "The list is full.  Some entries were not added.  Press Any Key..";

// Reads the list file afresh (file order), takes entries until the caller
// answers No to "Add another BBS? " or the list is full, then appends them
// to the file as it is by then (other nodes may have added meanwhile). The
// list holds the file's new content afterwards, unsorted.
void AddEntries(DoorContext& ctx);

// One entry on the form, for the list's last slot (just added).
// Kept when saved; otherwise the slot is emptied and the count lowered again.
void EnterNewEntry(DoorContext& ctx);

}  // namespace dialdex::door
