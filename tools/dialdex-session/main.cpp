// dialdex-session: runs the door for one caller of a BBS host that writes a
// DOOR32.SYS. Brings the node's host files up to date from the drop file,
// then becomes the door (exec) with the caller handed over in DIALDEX_CALLER,
// so the door's exit code is the host's answer. Its own environment
// configures nothing: a host may pass its callers' variables through, so the
// settings file decides everything the door is given (door_environment.h).
//
//   dialdex-session [--settings FILE] [--anonymous] DROPFILE NODE DATADIR
//   dialdex-session [--settings FILE] --check DATADIR
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/door32_source.h"
#include "launcher/caller_address.h"
#include "launcher/caller_socket.h"
#include "launcher/door_environment.h"
#include "launcher/drop_file.h"
#include "launcher/host_file_reads.h"
#include "launcher/host_files.h"
#include "launcher/session_log.h"
#include "launcher/settings.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/log_text.h"
#include "platform/pc/strict_modes.h"
#include "platform/pc/sysop_log.h"
#include "toolkit/command_line.h"
#include "tools/dialdex-session/board_check.h"

namespace fs = std::filesystem;
using namespace dialdex;

namespace {

// Exit codes of the launcher itself (the door's own are 0, 1, 2 and DOS
// error codes below 64).
constexpr int kUsage = toolkit::kUsageExit, kBadInput = 65, kNoDoor = 69, kHostFiles = 74;

const toolkit::CommandLineSpec kCommandLine{
    "dialdex-session",
    "dialdex-session [--settings FILE] [--anonymous] [--] DROPFILE NODE DATADIR | --check DATADIR",
    "Runs the door for the caller of a BBS host's DOOR32.SYS on node NODE (1-255)\n"
    "of the board in DATADIR, after writing the node's host files.\n"
    "  --settings FILE  the launcher's settings (default: DATADIR/dialdex-session.cfg)\n"
    "  --anonymous      the host cannot name its callers: the drop file's name is\n"
    "                   shown and stored, but owns no entry for Edit and Kill\n"
    "  --check          report what keeps the board in DATADIR from being ready,\n"
    "                   one line each with its fix; exit 0 when ready, 1 if not\n"
    "  -h, --help       this text\n"
    "  -V, --version    the program's version\n",
    true,
    false,
    {{"anonymous"}, {"check"}}};

[[noreturn]] void Fail(int code, const std::string& line) {
  // The line may quote a drop file or settings someone else wrote.
  const std::string shown = platform::VisibleUtf8(line);
  std::fprintf(stderr, "dialdex-session: %s\n", shown.c_str());
  platform::LogEvent("refused: " + shown);
  std::exit(code);
}

struct SessionArguments {
  std::optional<std::string> settingsPath;
  std::string dropFile;
  int node = 0;
  std::string dataDir;
  bool anonymous = false;
  bool check = false;
};

int NodeNumber(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const int node = std::atoi(text.c_str());
  return node <= 255 ? node : 0;
}

SessionArguments ParseArguments(int argc, char** argv) {
  const toolkit::CommandLine line = toolkit::ParseCommandLine(kCommandLine, argc, argv);
  if (line.exitNow) std::exit(*line.exitNow);
  if (line.Has("check")) {
    if (line.operands.size() != 1) std::exit(toolkit::UsageError(kCommandLine, "--check needs DATADIR alone"));
    return SessionArguments{line.settings, "", 0, line.operands[0], false, true};
  }
  if (line.operands.size() != 3) std::exit(toolkit::UsageError(kCommandLine, "needs DROPFILE, NODE and DATADIR"));
  SessionArguments args{line.settings, line.operands[0], NodeNumber(line.operands[1]), line.operands[2],
                        line.Has("anonymous")};
  if (args.node == 0) Fail(kUsage, "node must be a number from 1 to 255, not \"" + line.operands[1] + "\"");
  struct stat st{};
  if (::stat(args.dataDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    Fail(kUsage, "data directory " + args.dataDir + " is not a directory");
  // Until the settings say otherwise, the log is the default one.
  launcher::UseSysopLog(launcher::SysopLogPath(launcher::LauncherSettings{}, args.dataDir), args.node);
  return args;
}

launcher::LauncherSettings ReadSettings(const SessionArguments& args) {
  launcher::SettingsResult settings = launcher::FindLauncherSettings(args.settingsPath, args.dataDir);
  if (!settings.settings && settings.refusal != 0) std::exit(platform::RefuseUntrusted(settings.error));
  if (!settings.settings) Fail(kBadInput, settings.error);
  launcher::UseSysopLog(launcher::SysopLogPath(*settings.settings, args.dataDir), args.node);
  return *settings.settings;
}

launcher::DropFile ReadDropFile(const std::string& path) {
  launcher::DropFileResult drop = launcher::ReadDoor32(path);
  if (!drop.drop) Fail(kBadInput, drop.error);
  return *drop.drop;
}

// The door reads DIALDEX.CFG from its working directory, the data directory;
// its host path must be empty so that SLBBS leads to the node.
void CheckDoorConfig(const launcher::NodeLayout& layout) {
  const std::string cfg = layout.dataDir + "DIALDEX.CFG";
  platform::TextReader reader;
  if (reader.Open(cfg) != 0) Fail(kUsage, "no DIALDEX.CFG in " + layout.dataDir + " (run dialdex-config there)");
  std::string hostPath;
  reader.ReadLine(hostPath);
  reader.Close();
  if (!hostPath.empty()) {
    Fail(kUsage, "DIALDEX.CFG in " + layout.dataDir + " names a host path (\"" + hostPath +
                     "\"); leave it empty, the launcher shows the door its node through SLBBS");
  }
}

std::string SelfDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

// The door program: as set, relative to the data directory, else the one
// beside the launcher.
std::string FindDoor(const launcher::LauncherSettings& settings, const launcher::NodeLayout& layout) {
  std::string door = settings.dialdex;
  if (door.empty()) {
    door = SelfDir() + "/dialdex";
  } else if (fs::path(door).is_relative()) {
    door = layout.dataDir + door;
  }
  if (::access(door.c_str(), X_OK) != 0) Fail(kNoDoor, "cannot run the door " + door + ": " + std::strerror(errno));
  return door;
}

launcher::LogonTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  return launcher::LogonTime{local.tm_hour, local.tm_min};
}

// Answers the caller as the door is to see them.
launcher::WrittenSession WriteHostFiles(const launcher::LauncherSettings& settings, const launcher::DropFile& drop, int node,
                           const launcher::NodeLayout& layout) {
  launcher::WrittenSession written = launcher::WriteNodeHostFiles(settings, drop, node, layout, Now());
  if (!written.error.empty()) Fail(written.refused ? platform::kStrictModesExit : kHostFiles, written.error);
  // Made only where nothing is at its name, and under the link rule either
  // way, as the host directories are: a planted link is not followed.
  const std::string monitorDir = fs::path(layout.monitorFile).parent_path().string();
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(monitorDir, ec))) fs::create_directories(monitorDir, ec);
  if (ec) Fail(kHostFiles, "cannot create the monitor directory of " + layout.monitorFile + ": " + ec.message());
  if (const dialdex::platform::DosResult e = dialdex::platform::CheckDirectory(monitorDir); e != 0)
    Fail(dialdex::platform::kStrictModesExit, launcher::HostFileErrorLine("write into", monitorDir, e));
  return written;
}

// What the door finds of its host: the caller, the node through SLBBS, where
// to keep the node's screen, for a caller on a line the host's resident part,
// and the board's settings; nothing the launcher merely inherited.
[[noreturn]] void BecomeDoor(std::string door, const launcher::NodeLayout& layout,
                             const std::vector<std::string>& environment) {
  if (::chdir(layout.dataDir.c_str()) != 0) Fail(kUsage, "cannot enter " + layout.dataDir + ": " + std::strerror(errno));
  std::string prefix = layout.dataDir;
  char* doorArgv[] = {door.data(), prefix.data(), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  ::execve(door.c_str(), doorArgv, envp.data());
  Fail(kNoDoor, "cannot run the door " + door + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  const SessionArguments args = ParseArguments(argc, argv);
  if (args.check) {
    // The sysop's own check, from a shell: the one variable it reads.
    const char* unit = std::getenv("DIALDEX_SOCKET_UNIT");
    return launcher::RunBoardCheck(args.settingsPath, args.dataDir, unit != nullptr ? unit : "");
  }
  const launcher::LauncherSettings settings = ReadSettings(args);
  if (int refused = launcher::CheckSessionPaths(settings, args.dataDir); refused != 0) return refused;
  const launcher::DropFile drop = ReadDropFile(args.dropFile);
  const launcher::NodeLayout layout = launcher::LayoutFor(settings, args.dataDir, args.node);
  CheckDoorConfig(layout);
  const std::string door = FindDoor(settings, layout);
  launcher::WrittenSession written = WriteHostFiles(settings, drop, args.node, layout);
  written.caller.anonymous = args.anonymous;
  launcher::DoorHandOver handOver;
  handOver.caller = written.caller;
  handOver.logFile = launcher::SysopLogPath(settings, args.dataDir);
  handOver.node = args.node;
  handOver.lineFd = launcher::PassCallerSocket(drop);
  handOver.callerAddress = launcher::FindCallerAddress(drop);
  platform::LogEvent(launcher::SessionStartEvent(drop, written.callerName, args.anonymous, handOver.callerAddress));
  BecomeDoor(door, layout, launcher::DoorEnvironment(settings, drop, layout, handOver));
}
