#include "toolkit/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <string>

namespace dialdex::toolkit {

namespace {

enum OptionId { kHelp = 'h', kVersion = 'V', kSettings = 's' };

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
  static const option kWithSettings[] = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {"settings", required_argument, nullptr, kSettings},
      {nullptr, 0, nullptr, 0},
  };
  // Without --settings the table ends before it.
  static const option kPlain[] = {kWithSettings[0], kWithSettings[1], {nullptr, 0, nullptr, 0}};
  const option* longOptions = spec.takesSettings ? kWithSettings : kPlain;
  // '+' stops at the first operand; ':' tells a missing value from an
  // unknown option. Messages are ours, so getopt prints none.
  const char* shortOptions = spec.optionsOnlyFirst ? "+:hV" : ":hV";

  CommandLine line;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called more than once in a process
  for (;;) {
    const int c = getopt_long(argc, argv, shortOptions, longOptions, nullptr);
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
        line.exitNow = UsageError(spec, "unknown option " + Given(argv, optind));
        return line;
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  return line;
}

}  // namespace dialdex::toolkit
