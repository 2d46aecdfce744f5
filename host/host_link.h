#pragma once
// The door's contact with the resident host on this node: the signature in
// vector 79h, the information block (service 199 of INT 7Eh), the host's
// character devices, and the exchange of the console vectors that takes the
// host out of the console path and back.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal/crt.h"
#include "platform/pc/machine.h"

namespace dialdex::host {

inline constexpr platform::FarPtr kHostSignature{0x736C, 0x0000};
inline constexpr std::uint8_t kSignatureVector = 0x79;
inline constexpr std::uint8_t kHostServiceVector = 0x7E;

// Offsets in the host's information block.
namespace info_offset {
inline constexpr std::uint32_t exchangeEnabled = 10, keptVideoVector = 83, keptKeyboardVector = 107;
}

// Character input from the host (service 5), one character at a time.
class HostInput {
 public:
  explicit HostInput(platform::Machine& machine) : machine_(machine) {}
  void Open() { open_ = true; }
  void Close() { open_ = false; }
  bool IsOpen() const { return open_; }
  std::uint8_t Read();

 private:
  platform::Machine& machine_;
  bool open_ = false;
};

// Character output to the host (service 6); every character goes at once.
class HostOutput {
 public:
  explicit HostOutput(platform::Machine& machine) : machine_(machine) {}
  void Open() { open_ = true; }
  void Close() { open_ = false; }
  bool IsOpen() const { return open_; }
  void Write(std::uint8_t ch);
  void Write(std::string_view text);

 private:
  platform::Machine& machine_;
  bool open_ = false;
};

class HostLink {
 public:
  explicit HostLink(platform::Machine& machine) : hostInput(machine), hostOutput(machine), machine_(machine) {}

  // Start-up: signature, information block, the devices opened.
  void StartUp();
  // Swaps the live 10h and 16h vectors with the pair the host keeps; a
  // second call undoes the first. Nothing without a block or with the
  // exchange disabled.
  void ExchangeConsoleVectors();
  bool ExchangeEnabled() const;
  // With a host that carries the console and allows the exchange, writes
  // reach the caller's screen only while the host's video hook (vector 10h
  // as found now) is live. Without such a host nothing is routed. The
  // machine must outlive the console's use of the rule.
  void InstallConsoleRouting(platform::Crt& crt) const;

  platform::FarPtr signatureVector{};
  bool hostPresent = false;
  std::optional<platform::FarPtr> infoBlock;
  HostInput hostInput;
  HostOutput hostOutput;

 private:
  void SwapWithKept(std::uint8_t vector, std::uint32_t keptOffset);
  platform::Machine& machine_;
};

}  // namespace dialdex::host
