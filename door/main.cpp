// dialdex: the BBS list door. One argument, the data directory prefix. What
// else configures it is read here, once, from the environment its host (or
// the launcher) gave it, and handed down; docs/settings.md lists it.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "door/audit_log.h"
#include "door/door.h"
#include "door/door_settings.h"
#include "host/door32_source.h"
#include "door/trusted_paths.h"
#include "platform/pc/caller_address.h"
#include "platform/pc/data_prefix.h"
#include "platform/pc/pc_settings.h"
#include "platform/pc/session_end.h"
#include "platform/pc/sysop_log.h"
#include "present_host/present_host.h"
#include "present_host/present_host_settings.h"
#include "toolkit/command_line.h"
#include "toolkit/full_screen_main.h"

namespace {

const dialdex::toolkit::CommandLineSpec kCommandLine{
    "dialdex",
    "dialdex [--] [DATA-PREFIX]",
    "The BBS list door for one caller. DATA-PREFIX is joined to DIALDEX.DAT as it\n"
    "stands; a directory is taken with or without its trailing separator.\n"
    "DIALDEX.CFG is read from the current directory. Words after DATA-PREFIX are\n"
    "ignored.\n"
    "  -h, --help     this text\n"
    "  -V, --version  the program's version\n"
    "  --             ends the options (for a prefix that begins with -)\n"};

// Words the log line for the session's end. caller is appended directly after the reason, so it
// must be empty or bring its own leading space.
std::string SessionEndEvent(int exitCode, std::chrono::steady_clock::time_point started, const std::string& caller) {
  // The cast drops the seconds: 59 seconds logs as "0 minutes" and 119 seconds as "1 minute". A
  // steady clock keeps the figure right when the system time is changed during the call.
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started);
  return "session end: exit code " + std::to_string(exitCode) + ", " + std::to_string(minutes.count()) +
         (minutes.count() == 1 ? " minute" : " minutes") + " used, " +
         std::string(dialdex::platform::EndReasonWords(dialdex::platform::SessionEndReason(exitCode))) + caller;
}

const char* Environment(const char* name) { return std::getenv(name); }

// The door's settings, all of them.
struct DoorProgramSettings {
  dialdex::platform::PcSettings pc;
  dialdex::platform::TerminalSettings terminal;
  dialdex::door::DoorSettings door;
  dialdex::present_host::PresentHostSettings presentHost;
};

DoorProgramSettings ReadSettings() {
  using namespace dialdex;
  DoorProgramSettings s{platform::ReadPcSettings(Environment), platform::ReadTerminalSettings(Environment),
                        door::ReadDoorSettings(Environment), present_host::ReadPresentHostSettings(Environment)};
#ifdef DIALDEX_TEST_CLOCK
  // Test builds only: a minute of the launcher's limits lasts this many ms.
  if (auto ms = present_host::CountIn(platform::Variable(Environment, "DIALDEX_TEST_MINUTE_MS"),
                                      present_host::kMinuteMs);
      ms && *ms > 0)
    s.presentHost.minuteMs = *ms;
#endif
  s.door.childEnvironment = door::ChildEnvironmentOf(s.door, s.pc, s.terminal);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dialdex;
  const toolkit::CommandLine line = toolkit::ParseCommandLine(kCommandLine, argc, argv);
  if (line.exitNow) return *line.exitNow;
  const DoorProgramSettings settings = ReadSettings();
  platform::InstallPcSettings(settings.pc);
  const std::string dataPrefix = platform::DataPrefix(line.operands.empty() ? "" : line.operands.front());
  door::DoorConfigRead config;
  if (int refused = door::CheckTrustedPaths(dataPrefix, config, settings.door.slbbs); refused != 0) return refused;
  const auto started = std::chrono::steady_clock::now();
  const std::string& address = platform::CallerAddress();  // before the line is taken over
  std::string callerText = address.empty() ? "" : " from " + address;
  const int exitCode =
      toolkit::RunFullScreen("dialdex", settings.terminal, [&](platform::Terminal& term, platform::Crt& crt) {
        // Under the launcher the caller comes from its DOOR32.SYS; else from
        // the host's files.
        const std::unique_ptr<host::HostSource> door32 =
            host::Door32SourceFrom(settings.door.hasCaller ? settings.door.caller.c_str() : nullptr);
        const host::CallerInfo caller = door32 ? door32->Read(host::HostRead::sessionStart) : host::CallerInfo{};
        if (door32) {
          host::CallerSession named;
          named.info = caller;
          callerText = " " + door::CallerText(named, address);
        }
        // The line's pace from the host's speed (0, not known, holds nothing).
        term.SetLineSpeed(caller.lineSpeed);
        host::ConsoleLink console;
        auto launcherHost = present_host::AttachPresentHost(crt, &term, console, caller, settings.presentHost);
        door::Door door(crt, dataPrefix, std::move(config), &term, door32.get(), &console, settings.door);
        door.Run();
        return 0;
      });
  // Every way out passes here: the door is what the launcher became.
  platform::LogEvent(SessionEndEvent(exitCode, started, callerText));
  return exitCode;
}
