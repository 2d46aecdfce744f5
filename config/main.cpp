// dialdex-config: the sysop's editor for DIALDEX.CFG in the current
// directory. It takes no arguments (any given are ignored) and ends with 0 or
// a run-time I/O error code.
#include <cstdlib>

#include "config/config_editor.h"
#include "platform/pc/pc_settings.h"
#include "platform/pc/strict_modes.h"
#include "toolkit/command_line.h"
#include "toolkit/full_screen_main.h"

namespace {

const dialdex::toolkit::CommandLineSpec kCommandLine{
    "dialdex-config",
    "dialdex-config",
    "Edits the door's DIALDEX.CFG in the current directory, full-screen.\n"
    "  -h, --help     this text\n"
    "  -V, --version  the program's version\n"};

}  // namespace

int main(int argc, char** argv) {
  using namespace dialdex;
  const toolkit::CommandLine line = toolkit::ParseCommandLine(kCommandLine, argc, argv);
  if (line.exitNow) return *line.exitNow;
  // What configures it beyond its command line and DIALDEX.CFG, read once.
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  platform::InstallPcSettings(platform::ReadPcSettings(environment));
  const platform::TerminalSettings terminal = platform::ReadTerminalSettings(environment);
  if (int refused = platform::CheckSettingsFile(".", config::kConfigFileName); refused != 0) return refused;
  return toolkit::RunFullScreen("dialdex-config", terminal, [](platform::Terminal&, platform::Crt& crt) {
    return config::RunConfigProgram(crt);
  });
}
