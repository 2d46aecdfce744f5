/*
 * Learns a client's terminal type and window size from two views of the same input: Scan looks
 * through the raw bytes for a refusal, Note takes libtelnet's events. Until Ask has run, neither
 * reports or records an answer. The first name or refusal settles the type and later ones don't
 * change it, while each window report replaces the last and settles nothing.
 */
#include "platform/terminal/telnet_terminal_query.h"

#include <libtelnet.h>


namespace dialdex::platform {
namespace {

// A terminal type is a short name of letters, digits and a few signs; the
// rest of what a client sends is not kept.
constexpr std::size_t kMaxTypeLength = 40;

// Dropped characters don't count towards the limit: "VT 100" gives "VT100". A null name gives an
// empty type.
std::string CleanType(const char* name) {
  std::string type;
  for (const char* p = name; p && *p && type.size() < kMaxTypeLength; ++p) {
    const char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '+')
      type += c;
  }
  return type;
}

// High byte first: 1, 44 gives 300. Without the casts a signed char above 127 would turn negative.
int Word(const char* bytes) {
  return (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]);
}

}  // namespace

void TelnetTerminalQuery::Ask(telnet_t* telnet) {
  asked_ = true;
  telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_TTYPE);
  telnet_negotiate(telnet, TELNET_DO, TELNET_TELOPT_NAWS);
}

std::size_t TelnetTerminalQuery::Scan(std::string_view wire, bool* refused) {
  constexpr unsigned char kIac = 255, kWontByte = 252, kSb = 250, kSe = 240;
  *refused = false;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    const auto b = static_cast<unsigned char>(wire[i]);
    switch (scan_) {
      case ScanState::kData: if (b == kIac) scan_ = ScanState::kIac; break;
      case ScanState::kIac:
        // A second 255 is an escaped data byte, so it leads back to data and opens no command.
        scan_ = b == kWontByte ? ScanState::kWont : b == kSb ? ScanState::kSub : ScanState::kData;
        break;
      case ScanState::kWont:
        scan_ = ScanState::kData;
        if (b == TELNET_TELOPT_TTYPE && asked_) {
          *refused = true;
          // Just past the option byte: IAC WONT TERMINAL-TYPE and two keys give 3, and the next
          // call starts at the keys.
          return i + 1;
        }
        break;
      case ScanState::kSub: if (b == kIac) scan_ = ScanState::kSubIac; break;
      // Only IAC SE ends the payload, so bytes inside it that look like a refusal are not taken
      // for one.
      case ScanState::kSubIac: scan_ = b == kSe ? ScanState::kData : ScanState::kSub; break;
    }
  }
  return wire.size();
}

void TelnetTerminalQuery::NoteRefusal() { answered_ = true; }

void TelnetTerminalQuery::Note(telnet_t* telnet, const telnet_event_t& event) {
  if (!asked_) return;
  switch (event.type) {
    case TELNET_EV_WILL:
      if (event.neg.telopt == TELNET_TELOPT_TTYPE && !answered_) telnet_ttype_send(telnet);
      break;
    case TELNET_EV_WONT:  // after an agreement
      if (event.neg.telopt == TELNET_TELOPT_TTYPE) answered_ = true;
      break;
    case TELNET_EV_TTYPE:
      if (event.ttype.cmd == TELNET_TTYPE_IS && !answered_) {
        type_ = CleanType(event.ttype.name);
        answered_ = true;
      }
      break;
    case TELNET_EV_SUBNEGOTIATION:
      // The size check covers both two-byte reads: 0, 80, 0, 25 is 80 columns by 25 rows.
      if (event.sub.telopt == TELNET_TELOPT_NAWS && event.sub.size == 4)
        window_ = WindowSize{Word(event.sub.buffer), Word(event.sub.buffer + 2)};
      break;
    default:
      break;
  }
}

}  // namespace dialdex::platform
