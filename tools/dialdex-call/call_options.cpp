#include "tools/dialdex-call/call_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "toolkit/command_line.h"

namespace dialdex::call {
namespace {

constexpr char kSynopsis[] =
    "dialdex-call [--receive-dir DIR] [--receive-log FILE] [--terminal-type TYPE] [--] HOST [PORT]";
constexpr char kHelp[] =
    "Calls a telnet board (PORT 23 unless given) in this terminal and hands a Zmodem\n"
    "download to rz in DIR. Ctrl-] leaves.\n"
    "  --receive-dir DIR     take downloads into DIR (none are taken without it)\n"
    "  --receive-log FILE    rz's messages and exit code (default: DIR/rz.log)\n"
    "  --terminal-type TYPE  the terminal type told to the board (default: $TERM;\n"
    "                        empty: none, as BBS terminals do)\n"
    "  -h, --help            this text\n"
    "  -V, --version         the program's version\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "dialdex-call: %s; usage: %s\n", why.c_str(), kSynopsis);
  return toolkit::kUsageExit;
}

struct ValueOption {
  std::string_view name;
  std::string CallOptions::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"--receive-dir", &CallOptions::receiveDir},
    {"--receive-log", &CallOptions::receiveLog},
    {"--terminal-type", &CallOptions::terminalType},
};

}  // namespace

ParsedCall ParseCallOptions(int argc, char** argv, const char* term) {
  CallOptions o;
  if (term != nullptr) o.terminalType = term;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      std::printf("usage: %s\n%s", kSynopsis, kHelp);
      return {};
    } else if (arg == "-V" || arg == "--version") {
      std::printf("dialdex-call %s\n", DIALDEX_VERSION);
      return {};
    } else {
      const ValueOption* option = nullptr;
      for (const ValueOption& v : kValueOptions)
        if (arg == v.name) option = &v;
      if (!option) return {std::nullopt, Usage("unknown option " + std::string(arg))};
      if (i + 1 >= argc) return {std::nullopt, Usage(std::string(arg) + " needs a value")};
      o.*option->field = argv[++i];
    }
  }
  if (operands.empty() || operands.size() > 2) return {std::nullopt, Usage("needs HOST and at most a PORT")};
  o.host = operands[0];
  if (operands.size() == 2) o.port = operands[1];
  if (o.receiveLog.empty() && !o.receiveDir.empty()) o.receiveLog = o.receiveDir + "/rz.log";
  return {o, 0};
}

}  // namespace dialdex::call
