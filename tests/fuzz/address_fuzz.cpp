// The board address parser over arbitrary text, and the door's reading of a
// typed answer to the address question.
//
// Properties: an accepted address prints as text that parses to the same
// address and prints the same again (parse -> print -> parse); the printed
// text is printable ASCII of a known scheme; a refusal says why. A typed
// answer the door accepts is an address that parses as it is stored.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/address_question.h"
#include "fuzz_support.h"
#include "list/board_address.h"

using namespace dialdex;

namespace {

void CheckPrinted(const std::string& printed) {
  for (char c : printed) FUZZ_CHECK(c > 0x20 && c < 0x7F, printed);
  FUZZ_CHECK(printed.rfind("telnet://", 0) == 0 || printed.rfind("ssh://", 0) == 0 || printed.rfind("rlogin://", 0) == 0,
             printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const list::AddressParse first = list::ParseAddress(text);
  if (first.address) {
    const std::string printed = list::FormatAddress(*first.address);
    CheckPrinted(printed);
    const list::AddressParse second = list::ParseAddress(printed);
    FUZZ_CHECK(second.address.has_value(), printed + ": " + second.error);
    FUZZ_CHECK(*second.address == *first.address, printed);
    FUZZ_CHECK(list::FormatAddress(*second.address) == printed, printed);
    FUZZ_CHECK(first.address->port != 0);
  } else {
    FUZZ_CHECK(!first.error.empty(), std::string(text));
  }

  const door::AddressAnswer answer = door::ReadAddressAnswer(text);
  if (answer.error.empty() && !answer.address.empty()) {
    CheckPrinted(answer.address);
    const list::AddressParse stored = list::ParseAddress(answer.address);
    FUZZ_CHECK(stored.address.has_value(), answer.address);
    FUZZ_CHECK(list::FormatAddress(*stored.address) == answer.address, answer.address);
  }
  return 0;
}
