#pragma once
// Asking a telnet client for its terminal type (TTYPE, RFC 1091) and window
// size (NAWS, RFC 1073), and taking its answers out of the protocol events.
// Only what the door asks for counts: an unasked WILL NAWS is still refused.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct telnet_t;         // libtelnet
union telnet_event_t;    // libtelnet

namespace dialdex::platform {

struct WindowSize {
  int columns = 0;
  int rows = 0;
};

class TelnetTerminalQuery {
 public:
  void Ask(telnet_t* telnet);  // DO TERMINAL-TYPE, DO NAWS
  // One protocol event: a WILL TERMINAL-TYPE is answered with SEND.
  void Note(telnet_t* telnet, const telnet_event_t& event);
  // The received bytes as they come, before libtelnet: it reports no event
  // for a refusal of what was asked, so WONT TERMINAL-TYPE is found here.
  // Answers how many bytes of `wire` come before the first such refusal's
  // end, all of them without one. The refusal counts only at NoteRefusal,
  // after libtelnet has had those bytes, so that a WILL before it in the
  // same read is answered as it would be alone.
  std::size_t Scan(std::string_view wire, bool* refused);
  void NoteRefusal();

  // The client named its type or will not: nothing more to wait for.
  bool Settled() const { return !asked_ || answered_; }
  const std::string& Type() const { return type_; }  // empty: none named
  const std::optional<WindowSize>& Window() const { return window_; }

 private:
  // Where Scan is in the command syntax (a command may span reads).
  enum class ScanState : std::uint8_t { kData, kIac, kWont, kSub, kSubIac };
  ScanState scan_ = ScanState::kData;
  bool asked_ = false;
  bool answered_ = false;
  std::string type_;
  std::optional<WindowSize> window_;
};

}  // namespace dialdex::platform
