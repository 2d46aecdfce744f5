#pragma once
// How a change to an entry reads in the sysop log, the same for the door and
// the tools: the entry by its name and phone, and each field that changed,
// old -> new, the internet address (DIALDEX.ADR) among them. Texts are made
// visible (platform/pc/log_text.h), so a name with ESC or a line end stays
// one line without a terminal sequence.
#include <string>
#include <string_view>

#include "list/bbs_record.h"

namespace dialdex::list {

// The key the address has among the fields in a change's text.
inline constexpr std::string_view kAddressChangeKey = "address";

// `"NAME" (PHONE)`.
std::string EntryText(const BbsRecord& entry);

// `phone "(555)111-1111" -> "(555)222-2222", address "" -> "telnet://x"`;
// only what differs, in the field table's order with the address last;
// empty when nothing changed.
std::string EntryChanges(const BbsRecord& before, const BbsRecord& after, std::string_view addressBefore = {},
                         std::string_view addressAfter = {});

}  // namespace dialdex::list
