#pragma once
// The public telnet BBS guide's bbslist.csv as entries of the list: its
// columns bbsName, bbsSysop, newLogin, TelnetAddress, bbsPort, sshPort,
// WebAddress, location, Modem and software, in any order (others are passed
// over; bbsName must be there). What the record holds comes over whole:
// bbsName the name, bbsSysop the sysop, location and software their fields,
// Modem the phone number when it is one, and the board's address
// telnet://TelnetAddress:bbsPort, or ssh://TelnetAddress:sshPort for a board
// that gives only an SSH port. The CSV is read as strictly as the list's own.
#include <string_view>

#include "listtool/parsed_entries.h"

namespace dialdex::listtool {

ParsedEntries EntriesFromGuideCsv(std::string_view text);

// Whether a Modem cell is a phone number: digits (7 at least), blanks and
// + - ( ) . only.
bool IsPhoneNumber(std::string_view text);

}  // namespace dialdex::listtool
