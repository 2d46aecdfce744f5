#pragma once
// The internet address question Add and Edit ask after their form, when the
// sysop turns it on (DIALDEX_ASK_ADDRESS=yes), and the write that follows
// the list's own: the address goes to the board by the name it has on file
// once the entry is there, so a kill or rename on another node in between
// cannot put it on the wrong board.
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_record.h"
#include "list/board_address.h"
#include "platform/terminal/crt.h"

namespace dialdex::door {

// The typed text as an address, read as every way in reads one (a bare
// host[:port] is telnet; the field editor types capitals). Both empty for a blank answer; the
// reason in error when it is no address. An address whose host is a literal
// address or a name of this machine that no public board can have (loopback,
// private, link-local, ...) has the kind of it in notPublic.
struct AddressAnswer {
  std::string address;
  std::string error;
  std::string notPublic;  // "loopback", "private", ...; empty for a public or looked-up host
  list::AddressFault fault = list::AddressFault::kNone;  // what is wrong, with error
};
AddressAnswer ReadAddressAnswer(std::string_view typed);

// What row 23 says of an answer that cannot be taken, or "" when it can. Only
// a sysop (`sysop`: the caller's access reaches the sysop's level) gives a
// board an address that is no public one; the address already on file
// (`current`) may stay as it is.
std::string AnswerRefusal(const AddressAnswer& answer, std::string_view current, bool sysop);

// On row 23, starting from `current`, asked again (after the reason, on the
// same row) until it is blank or an address the caller may give. Returns
// `current` when not asking.
std::string AskAddress(platform::Crt& crt, std::string_view current, bool sysop, bool asking);

// After the entry is written: the board of that name gets `address` ("" takes
// one away). Nothing is written when there is nothing to give or take, so a
// board without addresses keeps no address file.
void GiveAddress(const std::string& dataDir, std::string_view name, const std::string& address);

// After an Add's write: the first `appended` of `added` are on file, each
// with its answer in `addresses` (one per entry saved, in order).
void GiveAddresses(const std::string& dataDir, const std::vector<list::BbsRecord>& added, int appended,
                   const std::vector<std::string>& addresses);

}  // namespace dialdex::door
