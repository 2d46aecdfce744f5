/*
 * Turns dialdex-call's arguments into a filled CallOptions, or into an exit code when the shared
 * parser has already answered or the operand count is wrong. Defaults are settled here, so the
 * caller of ParseCallOptions gets final values and needs no further look at TERM.
 */
#include "tools/dialdex-call/call_options.h"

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

const toolkit::CommandLineSpec kCommandLine{
    "dialdex-call",
    kSynopsis,
    kHelp,
    false,
    false,
    {{"receive-dir", true}, {"receive-log", true}, {"terminal-type", true}},
};

}  // namespace

ParsedCall ParseCallOptions(int argc, char** argv, const char* term) {
  const toolkit::CommandLine line = toolkit::ParseCommandLine(kCommandLine, argc, argv);
  if (line.exitNow) return {std::nullopt, *line.exitNow};
  if (line.operands.empty() || line.operands.size() > 2)
    return {std::nullopt, toolkit::UsageError(kCommandLine, "needs HOST and at most a PORT")};
  CallOptions o;
  o.host = line.operands[0];
  if (line.operands.size() == 2) o.port = line.operands[1];
  o.receiveDir = line.Value("receive-dir").value_or("");
  o.receiveLog = line.Value("receive-log").value_or("");
  // An explicitly empty --terminal-type stays empty; TERM stands in only when the option is
  // absent.
  o.terminalType = line.Value("terminal-type").value_or(term != nullptr ? term : "");
  // With --receive-dir in and no log named, this gives in/rz.log. A relative path works because
  // RzHandoff opens the log before the child changes directory.
  if (o.receiveLog.empty() && !o.receiveDir.empty()) o.receiveLog = o.receiveDir + "/rz.log";
  return {o, 0};
}

}  // namespace dialdex::call
