#include "door/address_question.h"

#include <algorithm>

#include "door/screen_layout.h"
#include "door/screen_steps.h"
#include "list/address_book.h"
#include "list/board_address.h"
#include "list/public_address.h"
#include "toolkit/field_editor.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

constexpr std::string_view kQuestion = "Internet Address (telnet://host:port):";
// The field starts a column after the question and takes its width and two
// columns, and its close writes one column further: all of it left of
// column 80, since writing column 80 puts the cursor on row 24.
constexpr int kAnswerColumn = static_cast<int>(kQuestion.size()) + 2;
constexpr int kAnswerWidth = 79 - kAnswerColumn - 2;

std::string_view FaultText(list::AddressFault fault) {
  switch (fault) {
    case list::AddressFault::kScheme: return "it must begin telnet://, ssh:// or rlogin://";
    case list::AddressFault::kNoHost: return "it names no host";
    case list::AddressFault::kHostName: return "a host name is letters, digits, - and dots";
    case list::AddressFault::kIpv4: return "the IPv4 address is not one";
    case list::AddressFault::kIpv6: return "the IPv6 address in brackets is not one";
    case list::AddressFault::kPort: return "the port is not a number from 1 to 65535";
    case list::AddressFault::kNone: break;
  }
  return "it is no host[:port]";
}

// No address to give and none to take away: a board without addresses keeps
// no address file.
bool NothingToWrite(const std::string& dataDir, std::string_view name, const std::string& address) {
  return address.empty() && !list::LoadAddressBook(dataDir).book.contains(std::string(name));
}

}  // namespace


AddressAnswer ReadAddressAnswer(std::string_view typed) {
  const std::string text(toolkit::TrimBlanks(typed));
  if (text.empty()) return {};
  const list::AddressParse parsed = list::ReadAddress(text);
  if (!parsed.address) return {"", parsed.error, "", parsed.fault};
  AddressAnswer answer{list::FormatAddress(*parsed.address), "", "", list::AddressFault::kNone};
  // A name is judged by the probe after its lookup; these need none.
  if (const auto kind = list::KindOfHost(parsed.address->host); kind && *kind != list::AddressKind::kPublic)
    answer.notPublic = list::KindName(*kind);
  return answer;
}

std::string AnswerRefusal(const AddressAnswer& answer, std::string_view current, bool sysop) {
  // Each is whole in at most 79 columns, so row 23 never wraps; the typed
  // text stays out of them, as it could fill the row alone.
  if (!answer.error.empty()) return "Not an address: " + std::string(FaultText(answer.fault)) + ".  Press Any Key..";
  if (!answer.notPublic.empty() && !sysop && answer.address != current)
    return "Not a public address (" + answer.notPublic + ").  Press Any Key..";
  return {};
}

std::string AskAddress(platform::Crt& crt, std::string_view current, bool sysop, bool asking) {
  if (!asking) return std::string(current);
  std::string typed(current);
  while (true) {
    PrepareBarRow(crt);
    crt.Write(kQuestion);
    const std::string initial = typed;
    toolkit::EditText(crt, kAnswerWidth, typed, initial, kFieldStyle, kAnswerColumn, crt.WhereY());
    crt.TextBackground(kBlack);
    const AddressAnswer answer = ReadAddressAnswer(typed);
    const std::string refusal = AnswerRefusal(answer, current, sysop);
    if (refusal.empty()) {
      ClearBarRow(crt);
      return answer.address;
    }
    // Said on the bar row, as the door's other refusals are, then asked again.
    PrepareBarRow(crt);
    crt.Write(refusal);
    crt.ReadKey();
  }
}

// Both writes answer false when the board is gone again already: its address
// goes with it.
void GiveAddress(const std::string& dataDir, std::string_view name, const std::string& address) {
  if (!NothingToWrite(dataDir, name, address)) (void)list::SetAddress(dataDir, name, address);
}

void GiveAddresses(const std::string& dataDir, const std::vector<list::BbsRecord>& added, int appended,
                   const std::vector<std::string>& addresses) {
  const auto count = std::min({static_cast<std::size_t>(std::max(appended, 0)), added.size(), addresses.size()});
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = added[i].name.Str();
    if (!NothingToWrite(dataDir, name, addresses[i])) (void)list::SetNewBoardAddress(dataDir, name, addresses[i]);
  }
}

}  // namespace dialdex::door
