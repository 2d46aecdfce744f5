#pragma once
// Every program's command line goes through here, so that all answer the
// same way: --help (usage on stdout, exit 0), --version (name and version,
// exit 0), an unknown option or a missing option value (usage on stderr,
// exit 64), options anywhere before or between the operands, and -- to end
// them.
#include <optional>
#include <string>
#include <vector>

namespace dialdex::toolkit {

inline constexpr int kUsageExit = 64;

// One of a program's own options: --NAME, or -LETTER where it has one;
// with a value (--NAME VALUE, --NAME=VALUE, -L VALUE) or without.
struct OptionSpec {
  const char* name;
  bool takesValue = false;
  char letter = 0;
};

struct CommandLineSpec {
  const char* program;   // the name in messages and --version
  const char* synopsis;  // one line, after "usage: "
  const char* help;      // what --help prints after the synopsis, ending in a newline
  bool takesSettings = false;   // --settings FILE
  // The options end at the first operand, so the words after it pass through
  // untouched (dosadapt's DOS-style command tails).
  bool optionsOnlyFirst = false;
  std::vector<OptionSpec> options = {};
};

// An option of CommandLineSpec::options as it was given.
struct GivenOption {
  std::string name;
  std::string value;  // empty for an option without a value
};

struct CommandLine {
  std::optional<std::string> settings;
  std::vector<std::string> operands;
  std::vector<GivenOption> given;  // in the order given, repeats kept
  bool Has(const std::string& name) const;
  // The value given last for `name`, if it was given.
  std::optional<std::string> Value(const std::string& name) const;
  // Set when the program is to end at once with this code: the help or
  // version has been printed, or the usage with what was wrong.
  std::optional<int> exitNow;
};

// What the words ask for, printing nothing: a program that writes its own
// help or its own usage errors (to streams it is given) starts here.
struct ScannedCommandLine {
  enum class Ask { kRun, kHelp, kVersion, kUsageError } ask = Ask::kRun;
  std::string error;  // for kUsageError: what was wrong, such as "unknown option --x"
  CommandLine line;
};

ScannedCommandLine ScanCommandLine(const CommandLineSpec& spec, int argc, char** argv);

// ScanCommandLine, with the help, the version or the usage error printed and
// CommandLine::exitNow set for them.
CommandLine ParseCommandLine(const CommandLineSpec& spec, int argc, char** argv);

// One line "PROGRAM: why; usage: SYNOPSIS" on stderr (a host's log keeps a
// line per error); returns kUsageExit.
int UsageError(const CommandLineSpec& spec, const std::string& why);

}  // namespace dialdex::toolkit
