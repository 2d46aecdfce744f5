#include "toolkit/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace dialdex::toolkit {

namespace {

enum OptionId { kHelp = 'h', kVersion = 'V', kSettings = 's', kFirstSwitch = 256 };

// The option getopt just refused: a short one by its letter (it may stand
// inside a cluster such as -xv), a long one as it was written.
std::string Given(char** argv, int next) {
  if (optopt != 0) return std::string("-") + static_cast<char>(optopt);
  return argv[next - 1];
}

}  // namespace

int UsageError(const CommandLineSpec& spec, const std::string& why) {
  std::fprintf(stderr, "%s: %s; usage: %s\n", spec.program, why.c_str(), spec.synopsis);
  return kUsageExit;
}

CommandLine ParseCommandLine(const CommandLineSpec& spec, int argc, char** argv) {
  std::vector<option> longOptions = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
  };
  if (spec.takesSettings) longOptions.push_back({"settings", required_argument, nullptr, kSettings});
  for (std::size_t i = 0; i < spec.switches.size(); ++i)
    longOptions.push_back({spec.switches[i].c_str(), no_argument, nullptr, kFirstSwitch + static_cast<int>(i)});
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // '+' stops at the first operand; ':' tells a missing value from an
  // unknown option. Messages are ours, so getopt prints none.
  const char* shortOptions = spec.optionsOnlyFirst ? "+:hV" : ":hV";

  CommandLine line;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once in a process
  for (;;) {
    const int c = getopt_long(argc, argv, shortOptions, longOptions.data(), nullptr);
    if (c == -1) break;
    switch (c) {
      case kHelp:
        std::printf("usage: %s\n%s", spec.synopsis, spec.help);
        line.exitNow = 0;
        return line;
      case kVersion:
        std::printf("%s %s\n", spec.program, DIALDEX_VERSION);
        line.exitNow = 0;
        return line;
      case kSettings:
        line.settings = optarg;
        break;
      case ':':
        line.exitNow = UsageError(spec, "option " + std::string(argv[optind - 1]) + " needs a value");
        return line;
      default:
        if (c >= kFirstSwitch && c < kFirstSwitch + static_cast<int>(spec.switches.size())) {
          line.switches.push_back(spec.switches[static_cast<std::size_t>(c - kFirstSwitch)]);
          break;
        }
        line.exitNow = UsageError(spec, "unknown option " + Given(argv, optind));
        return line;
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  return line;
}

bool CommandLine::Has(const std::string& name) const {
  return std::find(switches.begin(), switches.end(), name) != switches.end();
}

}  // namespace dialdex::toolkit
