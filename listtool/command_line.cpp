#include "listtool/command_line.h"

#include <getopt.h>

#include <string_view>
#include <vector>

#include "listtool/cp437_text.h"
#include "platform/pc/data_prefix.h"

namespace dialdex::listtool {
namespace {

constexpr int kBoardNameOption = 0x100;

ParsedCommandLine UsageError(std::string error) {
  ParsedCommandLine p;
  p.action = ParsedCommandLine::Action::kUsageError;
  p.error = std::move(error);
  return p;
}

bool ParseFormat(std::string_view text, Format* format) {
  if (text == "text") *format = Format::kText;
  else if (text == "json") *format = Format::kJson;
  else if (text == "csv") *format = Format::kCsv;
  else if (text == "html") *format = Format::kHtml;
  else return false;
  return true;
}

bool EndsWithCsv(std::string_view file) {
  if (file.size() < 4) return false;
  std::string tail(file.substr(file.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".csv";
}

}  // namespace

std::string UsageText() {
  return "Usage: dialdex-list export [--format text|json|csv|html] [--board-name NAME] [DATA-PREFIX]\n"
         "       dialdex-list import [--format json|csv] FILE [DATA-PREFIX]\n"
         "       dialdex-list check [DATA-PREFIX]\n"
         "       dialdex-list --help | --version\n"
         "\n"
         "The list file is DATA-PREFIX followed by DIALDEX.DAT, as the door names it:\n"
         "the prefix is empty (the current directory), a directory, or ends with a\n"
         "separator.\n"
         "\n"
         "  export      write the list to standard output (text: the door's BBSLIST.TXT)\n"
         "  import      add the entries of FILE (\"-\": standard input) after the list's own\n"
         "  check       report what is wrong with the list file; change nothing\n"
         "\n"
         "  -f, --format FORMAT   export: text (default), json, csv or html;\n"
         "                        import: json or csv (default: csv for a FILE ending in .csv)\n"
         "      --board-name NAME export: the board's name (default: from the host's CONFIG.SL2)\n"
         "  -h, --help            show this text and exit\n"
         "  -V, --version         show the version and exit\n"
         "\n"
         "Exit status: 0 done; 1 entries refused or cut, or problems found; 64 bad usage;\n"
         "65 FILE is not valid for its format; a DOS error code when a file fails.\n";
}

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  static const option kOptions[] = {
      {"format", required_argument, nullptr, 'f'},
      {"board-name", required_argument, nullptr, kBoardNameOption},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  ParsedCommandLine parsed;
  ToolOptions& o = parsed.options;
  std::string formatText;
  optind = 0;  // a fresh scan each call (GNU getopt)
  for (;;) {
    const int c = getopt_long(argc, argv, "f:hV", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'f': formatText = optarg; break;
      case kBoardNameOption: {
        o.boardNameGiven = true;
        if (FirstBadUtf8(optarg)) return UsageError("the board name is not UTF-8");
        Cp437Conversion name = Utf8ToCp437(optarg);
        if (name.unmappable)
          return UsageError("the board name holds " + CodePointName(*name.unmappable) +
                            ", a character code page 437 cannot hold");
        o.boardName = name.cp437;
        break;
      }
      case 'h': parsed.action = ParsedCommandLine::Action::kHelp; return parsed;
      case 'V': parsed.action = ParsedCommandLine::Action::kVersion; return parsed;
      default: return UsageError("");  // getopt has said what
    }
  }

  std::vector<std::string> words(argv + optind, argv + argc);
  if (words.empty()) return UsageError("no command given");
  const std::string command = words.front();
  words.erase(words.begin());
  if (command == "export") o.command = Command::kExport;
  else if (command == "import") o.command = Command::kImport;
  else if (command == "check") o.command = Command::kCheck;
  else return UsageError("unknown command '" + command + "'");

  if (o.command == Command::kImport) {
    if (words.empty()) return UsageError("import needs a FILE");
    o.file = words.front();
    words.erase(words.begin());
  }
  if (words.size() > 1) return UsageError("too many arguments");
  if (!words.empty()) o.dataDir = platform::DataPrefix(words.front());

  if (o.boardNameGiven && o.command != Command::kExport) return UsageError("--board-name is for export only");
  if (o.command == Command::kImport) {
    o.format = EndsWithCsv(o.file) ? Format::kCsv : Format::kJson;
  }
  if (!formatText.empty() && !ParseFormat(formatText, &o.format))
    return UsageError("unknown format '" + formatText + "'");
  if (o.command == Command::kCheck && !formatText.empty()) return UsageError("--format is not for check");
  if (o.command == Command::kImport && (o.format == Format::kText || o.format == Format::kHtml))
    return UsageError("import reads json or csv");
  parsed.action = ParsedCommandLine::Action::kRun;
  return parsed;
}

}  // namespace dialdex::listtool
