// dialdex-monitor: shows a node's local screen live in this terminal, as the
// sysop's monitor beside the node would: the door's screen with its status
// line, from the file the door keeps under the session launcher.
//
//   dialdex-monitor FILE
//   dialdex-monitor [--settings FILE] NODE DATADIR
//
// q or Ctrl-C quits.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "present_host/node_monitor.h"
#include "launcher/host_files.h"
#include "launcher/settings.h"
#include "platform/pc/halt.h"
#include "platform/terminal/terminal.h"

using namespace dialdex;

namespace {

// How often the file is looked at; between looks the monitor sleeps in the
// keyboard wait.
constexpr int kPollMs = 100;

std::optional<std::string> ReadMonitorFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string s = bytes.str();
  if (s.size() != present_host::kMonitorFileSize) return std::nullopt;
  return s;
}

platform::ScreenGrid Waiting(const std::string& path) {
  platform::ScreenGrid grid;
  std::string lines[2] = {"No node screen yet: " + path, "q quits"};
  for (int i = 0; i < 2; ++i) {
    std::string& text = lines[i];
    if (text.size() > 80) text = text.substr(text.size() - 80);
    int column = (80 - static_cast<int>(text.size())) / 2 + 1;
    for (std::size_t c = 0; c < text.size(); ++c)
      grid.At(column + static_cast<int>(c), 12 + i) = platform::Cell{static_cast<std::uint8_t>(text[c]), 0x07};
  }
  return grid;
}

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr, "dialdex-monitor: %s\nusage: dialdex-monitor FILE | dialdex-monitor [--settings FILE] NODE DATADIR\n",
               why.c_str());
  std::exit(64);
}

}  // namespace

int main(int argc, char** argv) {
  std::string settingsPath;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--settings" && i + 1 < argc) {
      settingsPath = argv[++i];
    } else if (a == "--help" || a == "-h") {
      Usage("shows a node's screen");
    } else {
      args.push_back(a);
    }
  }
  std::string path;
  if (args.size() == 1) {
    path = args[0];
  } else if (args.size() == 2) {
    int node = std::atoi(args[0].c_str());
    if (node < 1 || node > 255) Usage("node must be a number from 1 to 255");
    launcher::SettingsResult s;
    if (!settingsPath.empty()) {
      s = launcher::ReadLauncherSettings(settingsPath, true);
    } else {
      s = launcher::ReadLauncherSettings(args[1] + "/dialdex-session.cfg", false);
    }
    if (!s.settings) Usage(s.error);
    path = launcher::LayoutFor(*s.settings, args[1], node).monitorFile;
  } else {
    Usage("one file, or a node and a data directory");
  }

  int code = 0;
  {
    platform::Terminal term;
    try {
      std::optional<platform::ScreenGrid> shown;
      for (;;) {
        std::optional<std::string> bytes = ReadMonitorFile(path);
        platform::ScreenGrid grid = bytes ? present_host::GridFromVideoMemory(*bytes) : Waiting(path);
        if (!shown || *shown != grid) {
          term.Present(platform::ScreenState{grid, 80, 25});
          shown = grid;
        }
        std::optional<std::uint8_t> key = term.NextByte(kPollMs);
        if (key && (*key == 'q' || *key == 'Q' || *key == 3)) break;
      }
    } catch (const platform::HaltSignal& h) {
      code = h.code == 1 ? 0 : h.code;  // end of input or a signal: just stop
    }
  }
  // Leave the terminal clean for the shell.
  static constexpr char kReset[] = "\x1b[0m\x1b[2J\x1b[H";
  (void)!::write(1, kReset, sizeof kReset - 1);
  return code;
}
