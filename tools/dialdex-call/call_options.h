#pragma once
// dialdex-call's command line.
#include <optional>
#include <string>

namespace dialdex::call {

struct CallOptions {
  std::string host;
  std::string port = "23";
  std::string receiveDir;     // empty: downloads are not taken
  std::string receiveLog;     // empty: rz.log in the download directory
  std::string terminalType;   // what the board is told; empty: nothing
};

struct ParsedCall {
  std::optional<CallOptions> options;
  int exitNow = 0;  // when options is empty: help or version (0) or a usage error (64)
};

// The terminal type defaults to TERM.
// term: TERM as the main read it (the terminal type unless one is given).
ParsedCall ParseCallOptions(int argc, char** argv, const char* term);

}  // namespace dialdex::call
