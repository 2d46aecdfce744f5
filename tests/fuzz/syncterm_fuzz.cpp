// The SyncTERM dialing directory written from arbitrary records and address
// texts.
//
// Properties: the file is an INI file a strict reader takes whole: CR LF
// after every line and no other CR or LF, no control byte, each line blank,
// a [section] with no bracket inside or a known key=value of the last
// section; every section once and every key once in its section; one
// section for each board with a valid address or a phone number, in order,
// and for a board with an address its host and port as the parser has them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "list/bbs_record.h"
#include "list/board_address.h"
#include "list/syncterm_format.h"

using namespace dialdex;

namespace {

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;
};

std::vector<Section> ReadStrictly(const std::string& text) {
  std::vector<Section> sections;
  std::set<std::string> names;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos, "a line without CR LF");
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    for (char c : line) {
      const auto b = static_cast<unsigned char>(c);
      FUZZ_CHECK(b >= 0x20 && b != 0x7F, line);
    }
    if (line.empty()) continue;
    if (line.front() == '[') {
      FUZZ_CHECK(line.size() >= 2 && line.back() == ']', line);
      const std::string name = line.substr(1, line.size() - 2);
      FUZZ_CHECK(name.find_first_of("[]") == std::string::npos, line);
      FUZZ_CHECK(names.insert(name).second, "a section twice: " + name);
      sections.push_back({name, {}});
      continue;
    }
    FUZZ_CHECK(!sections.empty(), "a key before any section: " + line);
    const std::size_t eq = line.find('=');
    FUZZ_CHECK(eq != std::string::npos, line);
    const std::string key = line.substr(0, eq);
    FUZZ_CHECK(key == "ConnectionType" || key == "Address" || key == "Port" || key == "Comment", line);
    for (const auto& [k, v] : sections.back().keys) FUZZ_CHECK(k != key, "a key twice: " + line);
    sections.back().keys.emplace_back(key, line.substr(eq + 1));
  }
  return sections;
}

std::string Value(const Section& s, const std::string& key) {
  for (const auto& [k, v] : s.keys)
    if (k == key) return v;
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<list::BbsRecord> records;
  std::vector<std::string> addresses;
  while (in.remaining_bytes() > 0 && records.size() < 24) {
    list::BbsRecord r;
    r.name.Assign(in.ConsumeRandomLengthString(40));
    r.phone.Assign(in.ConsumeBool() ? in.ConsumeRandomLengthString(20) : std::string());
    r.comment1.Assign(in.ConsumeRandomLengthString(70));
    records.push_back(r);
    addresses.push_back(in.ConsumeBool() ? "telnet://" + in.ConsumeRandomLengthString(30)
                                         : in.ConsumeRandomLengthString(40));
  }
  const std::string text = list::ListToSyncterm(records, addresses);
  const std::vector<Section> sections = ReadStrictly(text);

  std::size_t s = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const list::AddressParse parsed = list::ParseAddress(addresses[i]);
    if (!parsed.address && records[i].phone.Size() == 0) continue;
    FUZZ_CHECK(s < sections.size(), "a board without its section");
    const Section& section = sections[s++];
    if (parsed.address) {
      FUZZ_CHECK(Value(section, "Address") == parsed.address->host, section.name);
      FUZZ_CHECK(Value(section, "Port") == std::to_string(parsed.address->port), section.name);
    } else {
      FUZZ_CHECK(Value(section, "ConnectionType") == "Modem", section.name);
    }
  }
  FUZZ_CHECK(s == sections.size(), "a section of no board");
  return 0;
}
