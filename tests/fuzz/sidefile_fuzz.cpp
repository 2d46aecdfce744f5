// The readers of the files beside the list, DIALDEX.ADR and DIALDEX.RCH,
// over arbitrary bytes.
//
// Properties: each reader takes the lines it can and names every other one
// ("FILE line N: ...") as visible text, never a control byte; what it took,
// written back, is read again as the same book with no problem (read ->
// write -> read), and writing that book again gives the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "list/address_book.h"
#include "list/reachability.h"

using namespace dialdex;

namespace {

void CheckProblems(const std::vector<std::string>& problems, std::string_view file) {
  for (const std::string& p : problems) {
    FUZZ_CHECK(p.rfind(std::string(file) + " line ", 0) == 0, p);
    for (char c : p) {
      const auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b >= 0x20 && b != 0x7F && (b < 0x80 || b > 0x9F), p);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const list::AddressBookRead addresses = list::ParseAddressBook(text, "DIALDEX.ADR");
  CheckProblems(addresses.problems, "DIALDEX.ADR");
  const std::string addressText = list::AddressBookText(addresses.book);
  const list::AddressBookRead addressesAgain = list::ParseAddressBook(addressText, "DIALDEX.ADR");
  FUZZ_CHECK(addressesAgain.problems.empty(), addressesAgain.problems.front());
  // Lines with neither an address nor the mark are not written.
  list::AddressBook kept = addresses.book;
  std::erase_if(kept, [](const auto& item) { return item.second.address.empty() && !item.second.imported; });
  FUZZ_CHECK(addressesAgain.book == kept);
  FUZZ_CHECK(list::AddressBookText(addressesAgain.book) == addressText);

  const list::ReachabilityRead reach = list::ParseReachability(text, "DIALDEX.RCH");
  CheckProblems(reach.problems, "DIALDEX.RCH");
  const std::string reachText = list::ReachabilityText(reach.book);
  const list::ReachabilityRead reachAgain = list::ParseReachability(reachText, "DIALDEX.RCH");
  FUZZ_CHECK(reachAgain.problems.empty(), reachAgain.problems.front() + "\n" + reachText);
  FUZZ_CHECK(reachAgain.book == reach.book, reachText);
  FUZZ_CHECK(list::ReachabilityText(reachAgain.book) == reachText);
  return 0;
}
