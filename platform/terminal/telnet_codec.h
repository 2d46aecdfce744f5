#pragma once
// Telnet on the caller's connection, as the door's side of it (libtelnet):
// what the caller sends is split into data and protocol, and data going out
// has every 0xFF doubled. Bytes for the peer (offers, answers, data) pile up
// in one queue in the order they were made.
#include <memory>
#include <string>
#include <string_view>

#include "platform/terminal/telnet_terminal_query.h"

namespace dialdex::platform {

class TelnetCodec {
 public:
  // Queues the door's offers: WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL and DO
  // BINARY, so the client sends every key at once and 8-bit data both ways.
  TelnetCodec();
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // Bytes as they came off the connection, in pieces of any size: commands
  // and subnegotiations (of any length) are taken out (either may span
  // pieces), answers
  // to the client's negotiation are queued for the peer.
  void Receive(std::string_view wire);
  // Data for the caller, encoded for the connection.
  void Send(std::string_view data);

  // Asks the client for its terminal type and window size; the answers
  // come with later input.
  void AskTerminal();
  const TelnetTerminalQuery& TerminalQuery() const;

  std::string TakeData();  // the caller's data received so far
  std::string TakeWire();  // what is to go to the peer, in order

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialdex::platform
