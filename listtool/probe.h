#pragma once
// Connects to many boards at once and reads what each says first: at most
// `jobs` boards open at any moment, each ended by its own deadline. One
// thread: names looked up by c-ares and non-blocking connects and reads,
// all under one poll(2), so a slow name holds only its own board.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dialdex::listtool {

// Addresses of one name tried at most: a name can give thousands.
inline constexpr std::size_t kMostAddressesTried = 4;

struct ProbeTarget {
  std::string host;
  std::uint16_t port = 23;
  bool telnet = true;  // answer telnet negotiation (telnet:// only)
};

struct ProbeResult {
  bool up = false;       // the connection was made and not reset before a word
  bool refused = false;  // not probed: every address the name gave is no public one
  std::string banner;    // first line, printable only; may be empty when up
  std::string failure;   // why not up: "connection refused", "timed out", ...
  std::chrono::milliseconds took{0};  // to the connection when up, else to the end
};

inline constexpr char kRefusedText[] = "refused: not a public address";

struct ProbeLimits {
  int jobs = 16;  // fewer when the descriptor limit is lower
  std::chrono::milliseconds timeout{10000};     // per board: the name lookup and the connection
  std::chrono::milliseconds bannerWait{300};    // reading after the connection, which decides up
  bool allowPrivate = false;  // connect to loopback, private and other non-public addresses too
  std::string dnsServer;      // "ip:port" asked in place of the system's servers (tests)
  int stopFd = -1;            // when readable: stop at once, the boards still open left out
};

// Told each board's result as its probe ends, in the order they end.
using ProbeEnded = std::function<void(std::size_t index, const ProbeResult& result)>;

// Answers false when stopped through `stopFd` (some boards were never told).
bool RunProbes(const std::vector<ProbeTarget>& targets, const ProbeLimits& limits, const ProbeEnded& ended);

}  // namespace dialdex::listtool
