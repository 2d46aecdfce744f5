#include "toolkit/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace dialdex::toolkit {

namespace {

enum OptionId { kHelp = 'h', kVersion = 'V', kSettings = 0x100, kFirstOwn = 0x101 };

// The option getopt just refused: a short one by its letter (it may stand
// inside a cluster such as -xv), a long one as it was written, without a
// value joined to it.
std::string Given(char** argv, int next) {
  if (optopt != 0 && optopt < 0x100) return std::string("-") + static_cast<char>(optopt);
  const std::string word = argv[next - 1];
  return word.substr(0, word.find('='));
}

// getopt's short options: "+" stops at the first operand, ":" tells a
// missing value from an unknown option.
std::string ShortOptions(const CommandLineSpec& spec) {
  std::string letters = spec.optionsOnlyFirst ? "+:hV" : ":hV";
  for (const OptionSpec& o : spec.options) {
    if (o.letter == 0) continue;
    letters += o.letter;
    if (o.takesValue) letters += ':';
  }
  return letters;
}

// The program's own option getopt answered with `c`, by its id or letter.
const OptionSpec* OwnOption(const CommandLineSpec& spec, int c) {
  for (std::size_t i = 0; i < spec.options.size(); ++i)
    if (c == kFirstOwn + static_cast<int>(i) || (spec.options[i].letter != 0 && c == spec.options[i].letter))
      return &spec.options[i];
  return nullptr;
}

ScannedCommandLine Refused(std::string why) {
  ScannedCommandLine scanned;
  scanned.ask = ScannedCommandLine::Ask::kUsageError;
  scanned.error = std::move(why);
  return scanned;
}

}  // namespace

int UsageError(const CommandLineSpec& spec, const std::string& why) {
  std::fprintf(stderr, "%s: %s; usage: %s\n", spec.program, why.c_str(), spec.synopsis);
  return kUsageExit;
}

ScannedCommandLine ScanCommandLine(const CommandLineSpec& spec, int argc, char** argv) {
  std::vector<option> longOptions = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
  };
  if (spec.takesSettings) longOptions.push_back({"settings", required_argument, nullptr, kSettings});
  for (std::size_t i = 0; i < spec.options.size(); ++i)
    longOptions.push_back({spec.options[i].name, spec.options[i].takesValue ? required_argument : no_argument,
                           nullptr, kFirstOwn + static_cast<int>(i)});
  longOptions.push_back({nullptr, 0, nullptr, 0});
  const std::string shortOptions = ShortOptions(spec);

  ScannedCommandLine scanned;
  CommandLine& line = scanned.line;
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan, also when called more than once in a process
  for (;;) {
    optopt = 0;
    const int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), nullptr);
    if (c == -1) break;
    if (c == kHelp || c == kVersion) {
      scanned.ask = c == kHelp ? ScannedCommandLine::Ask::kHelp : ScannedCommandLine::Ask::kVersion;
      return scanned;
    }
    if (c == kSettings) {
      line.settings = optarg;
    } else if (c == ':') {
      return Refused("option " + Given(argv, optind) + " needs a value");
    } else if (const OptionSpec* own = OwnOption(spec, c); own != nullptr) {
      line.given.push_back({own->name, own->takesValue ? optarg : ""});
    } else {
      return Refused("unknown option " + Given(argv, optind));
    }
  }
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
  return scanned;
}

CommandLine ParseCommandLine(const CommandLineSpec& spec, int argc, char** argv) {
  ScannedCommandLine scanned = ScanCommandLine(spec, argc, argv);
  switch (scanned.ask) {
    case ScannedCommandLine::Ask::kHelp:
      std::printf("usage: %s\n%s", spec.synopsis, spec.help);
      scanned.line.exitNow = 0;
      break;
    case ScannedCommandLine::Ask::kVersion:
      std::printf("%s %s\n", spec.program, DIALDEX_VERSION);
      scanned.line.exitNow = 0;
      break;
    case ScannedCommandLine::Ask::kUsageError:
      scanned.line.exitNow = UsageError(spec, scanned.error);
      break;
    case ScannedCommandLine::Ask::kRun: break;
  }
  return std::move(scanned.line);
}

bool CommandLine::Has(const std::string& name) const {
  return std::any_of(given.begin(), given.end(), [&](const GivenOption& g) { return g.name == name; });
}

std::optional<std::string> CommandLine::Value(const std::string& name) const {
  for (auto g = given.rbegin(); g != given.rend(); ++g)
    if (g->name == name) return g->value;
  return std::nullopt;
}

}  // namespace dialdex::toolkit
