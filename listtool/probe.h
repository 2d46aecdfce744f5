#pragma once
// Connects to many boards at once and reads what each says first: at most
// `jobs` connections open at any moment, each ended by its own deadline.
// One thread: non-blocking connects and reads under poll(2).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dialdex::listtool {

struct ProbeTarget {
  std::string host;
  std::uint16_t port = 23;
  bool telnet = true;  // answer telnet negotiation (telnet:// only)
};

struct ProbeResult {
  bool up = false;      // the connection was made and not reset before a word
  std::string banner;   // first line, printable only; may be empty when up
  std::string failure;  // why not up: "connection refused", "timed out", ...
  std::chrono::milliseconds took{0};
};

struct ProbeLimits {
  int jobs = 16;  // fewer when the descriptor limit is lower
  std::chrono::milliseconds timeout{10000};  // per board, name lookup excluded
};

// Told each board's result as its probe ends, in the order they end.
using ProbeEnded = std::function<void(std::size_t index, const ProbeResult& result)>;

void RunProbes(const std::vector<ProbeTarget>& targets, const ProbeLimits& limits, const ProbeEnded& ended);

}  // namespace dialdex::listtool
