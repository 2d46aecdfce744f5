// dialdex-monitor: shows a node's local screen live in this terminal, as the
// sysop's monitor beside the node would: the door's screen with its status
// line, from the file the door keeps under the session launcher.
//
//   dialdex-monitor FILE
//   dialdex-monitor [--settings FILE] NODE DATADIR
//
// q or Ctrl-C quits. A terminal smaller than 80 x 25 is refused.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/pc_settings.h"
#include "present_host/node_monitor.h"
#include "launcher/host_files.h"
#include "launcher/settings.h"
#include "platform/pc/bounded_read.h"
#include "platform/pc/halt.h"
#include "platform/pc/strict_modes.h"
#include "platform/terminal/terminal.h"
#include "toolkit/command_line.h"

using namespace dialdex;

namespace {

// How often the file is looked at; between looks the monitor sleeps in the
// keyboard wait.
constexpr int kPollMs = 100;

std::optional<std::string> ReadMonitorFile(const std::string& path) {
  platform::BoundedFile read = platform::ReadBoundedFile(path, present_host::kMonitorFileSize);
  if (read.result != 0 || read.tooLong || read.bytes.size() != present_host::kMonitorFileSize) return std::nullopt;
  return std::move(read.bytes);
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

const toolkit::CommandLineSpec kCommandLine{
    "dialdex-monitor",
    "dialdex-monitor [--] FILE | dialdex-monitor [--settings FILE] [--] NODE DATADIR",
    "Shows a node's local screen live, from the node's monitor file (FILE, or the\n"
    "one the launcher's settings give for NODE of the board in DATADIR). q quits.\n"
    "Needs a terminal of at least 80 x 25.\n"
    "  --settings FILE  the launcher's settings (default: DATADIR/dialdex-session.cfg)\n"
    "  -h, --help       this text\n"
    "  -V, --version    the program's version\n",
    true};

// Exit code when the terminal cannot show the node's screen.
constexpr int kTerminalTooSmall = 69;

// The monitor file named on the command line, or found for a node; exits
// with the usage when the arguments name neither.
std::string MonitorFileFor(const toolkit::CommandLine& line) {
  if (line.operands.size() == 1) return line.operands[0];
  if (line.operands.size() != 2) std::exit(toolkit::UsageError(kCommandLine, "one file, or a node and a data directory"));
  const int node = std::atoi(line.operands[0].c_str());
  if (node < 1 || node > 255) std::exit(toolkit::UsageError(kCommandLine, "node must be a number from 1 to 255"));
  launcher::SettingsResult s = launcher::FindLauncherSettings(line.settings, line.operands[1]);
  if (!s.settings && s.refusal != 0) std::exit(platform::RefuseUntrusted(s.error));
  if (!s.settings) std::exit(toolkit::UsageError(kCommandLine, s.error));
  return launcher::LayoutFor(*s.settings, line.operands[1], node).monitorFile;
}

// The size of the terminal on stdout; nullopt when it is no terminal.
std::optional<winsize> TerminalSize() {
  winsize ws{};
  if (::ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return std::nullopt;
  return ws;
}

// A smaller terminal would show the node's rows shifted and cut.
bool TooSmall(const std::optional<winsize>& size) { return size && (size->ws_col < 80 || size->ws_row < 25); }

int RefuseSmallTerminal(const winsize& size) {
  std::fprintf(stderr, "dialdex-monitor: the terminal is %d x %d; a node's screen needs 80 x 25\n",
               size.ws_col, size.ws_row);
  return kTerminalTooSmall;
}

struct MonitorEnd {
  int code = 0;
  std::optional<winsize> shrunkTo;  // the terminal was made too small
};

// Shows the file until q, Ctrl-C, the end of input or a terminal made too
// small.
MonitorEnd ShowLive(const std::string& path) {
  platform::Terminal term;
  try {
    std::optional<platform::ScreenGrid> shown;
    for (;;) {
      if (std::optional<winsize> size = TerminalSize(); TooSmall(size)) return MonitorEnd{kTerminalTooSmall, size};
      std::optional<std::string> bytes = ReadMonitorFile(path);
      platform::ScreenGrid grid = bytes ? present_host::GridFromVideoMemory(*bytes) : Waiting(path);
      if (!shown || *shown != grid) {
        term.Present(platform::ScreenState{grid, 80, 25});
        shown = grid;
      }
      std::optional<std::uint8_t> key = term.NextByte(kPollMs);
      if (key && (*key == 'q' || *key == 'Q' || *key == 3)) return MonitorEnd{};
    }
  } catch (const platform::HaltSignal& h) {
    return MonitorEnd{h.code == 1 ? 0 : h.code, std::nullopt};  // end of input or a signal: just stop
  }
}

}  // namespace

int main(int argc, char** argv) {
  const toolkit::CommandLine line = toolkit::ParseCommandLine(kCommandLine, argc, argv);
  if (line.exitNow) return *line.exitNow;
  platform::InstallPcSettings(platform::ReadPcSettings(std::getenv));
  const std::string path = MonitorFileFor(line);
  if (int e = platform::EnforceStrictModes({{platform::DirectoryOf(path), platform::Trusted::kDirectory}}); e) return e;
  if (std::optional<winsize> size = TerminalSize(); TooSmall(size)) return RefuseSmallTerminal(*size);
  const MonitorEnd end = ShowLive(path);
  // Leave the terminal clean for the shell.
  static constexpr char kReset[] = "\x1b[0m\x1b[2J\x1b[H";
  (void)!::write(1, kReset, sizeof kReset - 1);
  if (end.shrunkTo) return RefuseSmallTerminal(*end.shrunkTo);
  return end.code;
}
