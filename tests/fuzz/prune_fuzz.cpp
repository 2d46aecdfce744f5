// dialdex-list prune over a list and probe records made from arbitrary
// bytes: boards down since any day, up, never probed, and records of boards
// that are not on the list.
//
// Properties: a dry run changes no file; a real one never ends the program,
// removes exactly the boards down for the days asked (in list order, until
// one board is left, which stays), keeps every other entry byte for byte in
// its order, and leaves no address or probe line for a board that is gone.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "list/address_book.h"
#include "list/bbs_list.h"
#include "list/reachability.h"
#include "list/records_on_file.h"
#include "listtool/prune.h"
#include "platform/pc/halt.h"

using namespace dialdex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  test_support::TempDir dir("fuzz");
  const std::time_t now = std::time(nullptr);
  constexpr std::time_t kDay = 24 * 60 * 60;

  list::BbsList list;
  list::AddressBook addresses;
  list::ReachabilityBook reach;
  const int boards = in.ConsumeIntegralInRange(1, 8);
  for (int n = 0; n < boards; ++n) {
    list::BbsRecord r;
    r.name.Assign("BOARD " + std::to_string(n));
    r.phone.Assign("555-00" + std::to_string(n));
    list.entries.push_back(r);
    if (in.ConsumeBool()) addresses[r.name.Str()] = {"telnet://b" + std::to_string(n) + ".example.org", in.ConsumeBool()};
  }
  for (int n = in.ConsumeIntegralInRange(0, 10); n > 0; --n) {
    const std::string name = "BOARD " + std::to_string(in.ConsumeIntegralInRange(0, 9));  // 8, 9: not on the list
    list::Reachability& r = reach[name];
    r.failures = in.ConsumeIntegralInRange(0, 5);
    r.checked = now - in.ConsumeIntegralInRange<std::time_t>(0, 40) * kDay;
    if (r.failures > 0) r.downSince = now - in.ConsumeIntegralInRange<std::time_t>(0, 40 * kDay);
    if (in.ConsumeBool()) r.seenUp = now - in.ConsumeIntegralInRange<std::time_t>(0, 80) * kDay;
    r.banner = in.ConsumeRandomLengthString(20);
    std::erase_if(r.banner, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  }
  const int days = in.ConsumeIntegralInRange(1, 45);
  const std::string prefix = dir.Prefix();
  list::SaveAll(list, prefix);
  // Written whole, lines of boards not on the list included.
  fuzz::WriteFileBytes(dir / "DIALDEX.ADR", list::AddressBookText(addresses));
  fuzz::WriteFileBytes(dir / "DIALDEX.RCH", list::ReachabilityText(reach));

  const std::map<std::string, std::string> files = fuzz::Snapshot(dir.Path());
  std::ostringstream out;
  try {
    FUZZ_CHECK(listtool::Prune(prefix, days, false, out) == 0);
    FUZZ_CHECK(fuzz::Snapshot(dir.Path()) == files, "a dry run changed a file");
    FUZZ_CHECK(listtool::Prune(prefix, days, true, out) == 0);
  } catch (const platform::HaltSignal& halt) {
    fuzz::Fail("prune ended the program", std::to_string(halt.code));
  }

  const std::vector<std::string> down = listtool::DownFor(list.entries, reach, days, now);
  std::vector<list::BbsRecord> expected = list.entries;
  for (const std::string& name : down) {
    if (expected.size() <= 1) break;
    std::erase_if(expected, [&](const list::BbsRecord& r) { return r.name.Str() == name; });
  }
  const std::vector<list::BbsRecord> after = list::RecordsOnFile(prefix);
  FUZZ_CHECK(after == expected, out.str());
  const list::AddressBookRead addressesAfter = list::LoadAddressBook(prefix);
  const list::ReachabilityRead reachAfter = list::LoadReachability(prefix);
  FUZZ_CHECK(addressesAfter.problems.empty() && reachAfter.problems.empty());
  const auto onList = [&](const std::string& name) {
    return std::any_of(after.begin(), after.end(), [&](const list::BbsRecord& r) { return r.name.Str() == name; });
  };
  if (after.size() != list.entries.size()) {
    for (const auto& [name, entry] : addressesAfter.book) FUZZ_CHECK(onList(name), "an address left for " + name);
    for (const auto& [name, r] : reachAfter.book) FUZZ_CHECK(onList(name), "a probe record left for " + name);
  }
  return 0;
}
