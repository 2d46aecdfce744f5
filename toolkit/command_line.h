#pragma once
// The options every program answers the same way: --help (usage on stdout,
// exit 0), --version (name and version, exit 0), an unknown option or a
// missing option value (usage on stderr, exit 64), and -- to end the options.
#include <optional>
#include <string>
#include <vector>

namespace dialdex::toolkit {

inline constexpr int kUsageExit = 64;

struct CommandLineSpec {
  const char* program;   // the name in messages and --version
  const char* synopsis;  // one line, after "usage: "
  const char* help;      // what --help prints after the synopsis, ending in a newline
  bool takesSettings = false;   // --settings FILE
  // The options end at the first operand, so the words after it pass through
  // untouched (dosadapt's DOS-style command tails).
  bool optionsOnlyFirst = false;
  // Long options of the program's own that take no value ("anonymous" for
  // --anonymous), given in CommandLine::switches when present.
  std::vector<std::string> switches = {};
};

struct CommandLine {
  std::optional<std::string> settings;
  std::vector<std::string> operands;
  std::vector<std::string> switches;  // those of CommandLineSpec::switches given, in order
  bool Has(const std::string& name) const;
  // Set when the program is to end at once with this code: the help or
  // version has been printed, or the usage with what was wrong.
  std::optional<int> exitNow;
};

CommandLine ParseCommandLine(const CommandLineSpec& spec, int argc, char** argv);

// One line "PROGRAM: why; usage: SYNOPSIS" on stderr (a host's log keeps a
// line per error); returns kUsageExit.
int UsageError(const CommandLineSpec& spec, const std::string& why);

}  // namespace dialdex::toolkit
