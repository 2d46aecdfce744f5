/*
 * Checks whether a board is set up to run and words each fault together with its mend.
 * RunBoardCheck looks at the settings file first, then hands the settings to BoardFaults, which
 * goes through the directories, the sysop log, the socket unit, DIALDEX.CFG and the programs it
 * names. The helpers append to one shared fault list, and an empty list means ready. BoardFaults
 * changes the process's working directory to the data directory, and the later lookups of DOS
 * names and of DIALDEX.CFG depend on that. Strict-modes faults also go through a list of those
 * already told, so that one cause is printed once.
 */
#include "tools/dialdex-session/board_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>

#include "door/trusted_paths.h"
#include "launcher/host_files.h"
#include "launcher/session_log.h"
#include "platform/pc/bounded_read.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/log_text.h"
#include "platform/pc/strict_modes.h"
#include "toolkit/door_config.h"
#include "toolkit/kill_access.h"

namespace dialdex::launcher {
namespace {

namespace fs = std::filesystem;

using Faults = std::vector<std::string>;

// Making a file in a directory takes both write and search permission, hence W_OK and X_OK
// together.
bool Writable(const std::string& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

// A directory the door writes in: there and writable, or (when the launcher
// makes it) at least its parent.
void CheckDirectory(Faults& faults, const std::string& what, const std::string& dir, bool made) {
  // stat follows links, so a link to a directory passes here; who owns the link is a matter for
  // the strict-modes check.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    const std::string parent = fs::path(dir).parent_path().string();
    // A bare relative name such as "host" has an empty parent path, which stands for the current
    // directory. When the parent is not writable the launcher could not make the directory, so it
    // is reported as missing after all.
    if (made && Writable(parent.empty() ? "." : parent)) return;
    faults.push_back(what + " " + dir + " is missing: create it (mkdir -p " + dir + ") for the door's user");
  } else if (!S_ISDIR(st.st_mode)) {
    faults.push_back(what + " " + dir + " is not a directory: name a directory there");
  } else if (!Writable(dir)) {
    faults.push_back(what + " " + dir + " is not writable by the door's user: chown or chmod it for the account the "
                     "nodes run as");
  }
}

// A DOS-style directory setting of DIALDEX.CFG, resolved in the data
// directory as the door resolves it; empty is the data directory itself.
std::optional<std::string> HostDirectory(const std::string& prefix) {
  // "." is the data directory only because BoardFaults has already changed into it.
  if (prefix.empty()) return std::string(".");
  // The setting is a prefix put straight before file names, so a dummy name "X" is added, the
  // whole is resolved, and the last component is dropped again to leave the host directory.
  const platform::ResolvedName probe = platform::ResolveDosName(prefix + "X", true);
  if (probe.error != 0) return std::nullopt;
  return fs::path(probe.hostPath).parent_path().string();
}

void CheckListDirectory(Faults& faults, const toolkit::DoorConfig& config) {
  const std::optional<std::string> dir = HostDirectory(config.archivedListPath);
  if (!dir) {
    // The fault quotes the setting as written, since no host path came out of it; once it
    // resolves, CheckDirectory reports on the host path instead.
    faults.push_back("archived list directory \"" + config.archivedListPath +
                     "\" (DIALDEX.CFG line 7) is missing: create it, or set the line to a directory that exists");
    return;
  }
  CheckDirectory(faults, "archived list directory (DIALDEX.CFG line 7)", *dir, false);
}

// A program the door runs: there (under its DOS name) and executable.
std::optional<std::string> ProgramFault(const std::string& dosName) {
  // Gives the fault as a phrase for the caller to build into its own message, or nullopt when the
  // program can be run. Once the name is resolved the phrase uses the host path, as that is what a
  // chmod needs.
  const platform::ResolvedName found = platform::ResolveDosName(dosName);
  if (found.error != 0) return dosName + " is missing";
  if (::access(found.hostPath.c_str(), X_OK) != 0) return found.hostPath + " is not executable";
  return std::nullopt;
}

void CheckPrograms(Faults& faults, const toolkit::DoorConfig& config) {
  // Each archiver is needed, so each one missing is a fault of its own. The path setting is joined
  // to the name as it stands, with no separator added.
  for (const char* archiver : {"ARJ.EXE", "PKZIP.EXE", "LHA.EXE"}) {
    if (auto fault = ProgramFault(config.archiverPath + archiver))
      faults.push_back("archiver " + *fault + " (DIALDEX.CFG line 6): install it or its adapter there, mode 755");
  }
  // One usable driver is enough: the first one found ends the check and the faults gathered before
  // it are dropped. If none is found, the three reasons are joined with "; " into a single fault.
  std::string tried;
  for (const char* driver : {"DSZ.COM", "DSZ.EXE", "GSZ.EXE"}) {
    const auto fault = ProgramFault(config.protocolPath + driver);
    if (!fault) return;
    tried += (tried.empty() ? "" : "; ") + *fault;
  }
  faults.push_back("no transfer driver (DIALDEX.CFG line 2): " + tried +
                   ": install DSZ.COM, DSZ.EXE or GSZ.EXE or its adapter there, mode 755");
}

void CheckKillAccess(Faults& faults, const toolkit::DoorConfig& config) {
  if (toolkit::KillAccessLevel(config.killAccess)) return;
  faults.push_back("kill access \"" + config.killAccess +
                   "\" (DIALDEX.CFG line 10) is not a number 0-32767: no caller may edit or kill by access level; "
                   "set it with dialdex-config");
}

void CheckLog(Faults& faults, const LauncherSettings& settings, const std::string& dataDir) {
  if (settings.logFile.empty()) return;
  fs::path log(settings.logFile);
  if (log.is_relative()) log = fs::path(dataDir) / log;
  // An existing log must itself be writable. One that does not exist yet needs a writable
  // directory to be created in, which is what the check below looks at.
  if (fs::exists(log)) {
    if (::access(log.c_str(), W_OK) != 0)
      faults.push_back("sysop log " + log.string() + " is not writable: chown or chmod it for the door's user");
    return;
  }
  CheckDirectory(faults, "sysop log directory", log.parent_path().string(), false);
}

bool InGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  // The first call, with size 0, only asks for the number of supplementary groups; a failure (-1)
  // is raised to 0 so that it cannot become a huge vector size. The effective group is tested
  // separately above because getgroups need not list it.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
  const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
  return n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// The mend of one strict-modes fault, for the thing that is wrong.
// `beforeSettings`: found by the check of the settings file, which runs
// before the file is read, so its board_group cannot help there.
std::string StrictFix(const platform::StrictFault& f, bool beforeSettings) {
  using platform::StrictFaultKind;
  const std::string& at = f.path;
  switch (f.kind) {
    case StrictFaultKind::kEveryone: return "chmod o-w " + at;
    case StrictFaultKind::kGroup: {
      const std::string group = platform::GroupNameOf(f.group);
      // A group the check's own user is in may well be the board's; any
      // other is not, and only taking its write away helps.
      if (!InGroup(f.group)) return "chmod g-w " + at;
      // DIALDEX_BOARD_GROUP is offered here because the environment is known before any file is
      // read. For later faults board_group in the settings file does the same job, and that is the
      // advice below.
      if (beforeSettings)
        return "chmod g-w " + at + ", or, if only the board's accounts are in " + group + ", DIALDEX_BOARD_GROUP=" +
               group + " in the environment the nodes start in (board_group cannot help: the settings file is "
               "checked before it is read)";
      return "board_group = " + group + " in dialdex-session.cfg if only the board's accounts are in " + group +
             ", else chmod g-w " + at;
    }
    case StrictFaultKind::kOtherOwner:
      // The advice names the account running the check, so it is right only when the check runs as
      // the account the nodes use.
      return "chown " + platform::AccountNameOf(::geteuid()) + " " + at + ", or run the nodes (and this check) as " +
             platform::AccountNameOf(f.owner);
    case StrictFaultKind::kLinkOwner: return "remove the link (rm " + at + ") or put the directory itself there";
    case StrictFaultKind::kNotDirectory: return "put a directory there";
    case StrictFaultKind::kNotFile: return "put a regular file there";
    case StrictFaultKind::kSpelling: return "keep one of them";
    case StrictFaultKind::kOther: break;
  }
  return "make it reachable for the door's user";
}

// Once for each thing wrong, however many trusted paths lead through it:
// `told` holds the faults said already.
void AddStrictFault(Faults& faults, std::vector<std::string>& told, const std::optional<platform::StrictFault>& fault,
                    bool beforeSettings = false) {
  // Faults are compared by their bare Line(), not by the finished message, because the mend in the
  // message differs with beforeSettings and the same fault would then be told twice.
  if (!fault || std::find(told.begin(), told.end(), fault->Line()) != told.end()) return;
  told.push_back(fault->Line());
  faults.push_back("strict modes: " + fault->Line() + ": " + StrictFix(*fault, beforeSettings));
}

// What the session and the door will trust, checked as they check it: the
// session refuses the first fault, this names each.
void CheckStrictModes(Faults& faults, std::vector<std::string>& told, const LauncherSettings& settings,
                      const std::string& dataDir, const toolkit::DoorConfig* config) {
  // Runs twice in one board check: with a null config for what the session trusts, before
  // DIALDEX.CFG has been read, and with the config for the paths it names. The first pass returns
  // before the door's paths, so neither repeats the other's work.
  const platform::PolicyResult policy = SessionPolicy(settings);
  // With no usable policy there is nothing to hold the paths against, so the policy's own error is
  // the one fault reported.
  if (!policy.error.empty()) {
    faults.push_back("strict modes: " + policy.error + ": mend strict_modes or board_group in dialdex-session.cfg");
    return;
  }
  if (!policy.policy.enabled) return;
  if (config == nullptr) {
    const std::string log = SysopLogPath(settings, dataDir);
    for (const platform::TrustedPath& p :
         SessionTrustedPaths(settings, dataDir, log.empty() ? "" : platform::DirectoryOf(log))) {
      // An empty path means that the item is not set, for example no sysop log, and is passed
      // over.
      if (!p.path.empty()) AddStrictFault(faults, told, platform::FindStrictFault(p, policy.policy));
    }
    AddStrictFault(faults, told, platform::SettingsFileFault(dataDir, "DIALDEX.CFG", policy.policy));
    return;
  }
  for (const platform::TrustedPath& p : door::ConfigTrustedPaths(*config, ""))
    if (!p.path.empty()) AddStrictFault(faults, told, platform::FindStrictFault(p, policy.policy));
}

void CheckNodeCount(Faults& faults, const LauncherSettings& settings, const std::string& socketUnit) {
  const platform::BoundedFile unit = platform::ReadBoundedFile(socketUnit, 64 * 1024);
  if (unit.result != 0) return;  // no unit here: nothing to hold the count against
  const std::string& text = unit.bytes;
  // A unit without Accept=yes counts as 0 connections and so raises no fault. With Accept=yes, no
  // MaxConnections line and node_count = 4, the count is 64, and 64 > 4 is reported.
  const int connections = SocketUnitConnections(text);
  if (connections <= settings.nodeCount) return;
  faults.push_back("socket unit " + socketUnit + " lets " + std::to_string(connections) +
                   " callers in at once but node_count is " + std::to_string(settings.nodeCount) +
                   ": set MaxConnections=" + std::to_string(settings.nodeCount) + " there or node_count = " +
                   std::to_string(connections) + " in dialdex-session.cfg");
}

}  // namespace

// Gives the number of callers the unit lets in at once, or 0 when it does not start one service
// per connection. Section headers are not looked at, and when a key is repeated the last usable
// line wins.
int SocketUnitConnections(const std::string& unitText) {
  // systemd's own default for MaxConnections, which holds when the unit does not set it.
  int connections = 64;
  bool accept = false;
  std::istringstream lines(unitText);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    auto trim = [](std::string& s) {
      // A string of blanks only is emptied here, as npos erases to the end; the next line then
      // gets npos + 1, which is 0, and erases nothing more. The "\r" there takes care of files
      // with DOS line ends.
      s.erase(0, s.find_first_not_of(" \t"));
      s.erase(s.find_last_not_of(" \t\r") + 1);
    };
    trim(key);
    trim(value);
    if (key == "Accept") accept = value == "yes" || value == "true" || value == "1" || value == "on";
    // A value that is not all digits is ignored and leaves the earlier count in force. A commented
    // line such as "#MaxConnections=5" has the key "#MaxConnections" and does not match either.
    if (key == "MaxConnections" && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos)
      connections = std::stoi(value);
  }
  return accept ? connections : 0;
}

// Returns the faults in the order found, empty when the board is ready. Warnings go to their own
// list, which may be null, and do not count against readiness. toldFaults holds the strict-modes
// faults the caller has already reported. The working directory stays changed after the return.
std::vector<std::string> BoardFaults(const LauncherSettings& settings, const std::string& dataDir,
                                     const std::string& socketUnit, std::vector<std::string>* warnings,
                                     const std::vector<std::string>& toldFaults) {
  Faults faults;
  // Only the data and host directories are used from this layout, so node 1 serves as the example
  // node.
  const NodeLayout layout = LayoutFor(settings, dataDir, 1);
  CheckDirectory(faults, "data directory", layout.dataDir.substr(0, layout.dataDir.size() - 1), false);
  if (!faults.empty()) return faults;  // nothing else can be found without it
  // Must come before the checks below: DIALDEX.CFG is read by its bare name, and relative DOS
  // names in it are resolved from the current directory.
  if (::chdir(layout.dataDir.c_str()) != 0) {
    faults.push_back("data directory " + layout.dataDir + " cannot be entered: " + std::strerror(errno));
    return faults;
  }
  std::vector<std::string> told = toldFaults;
  CheckStrictModes(faults, told, settings, layout.dataDir, nullptr);
  CheckDirectory(faults, "host files directory", layout.hostDir, true);
  CheckLog(faults, settings, layout.dataDir);
  CheckNodeCount(faults, settings, socketUnit);

  toolkit::DoorConfig config;
  // Without a readable DIALDEX.CFG the checks of the paths and programs it names have nothing to
  // work on, so both failures here end the check with the faults found so far.
  if (!fs::exists(layout.dataDir + "DIALDEX.CFG")) {
    faults.push_back("no DIALDEX.CFG in " + layout.dataDir + ": run dialdex-config there");
    return faults;
  }
  if (int e = toolkit::ReadDoorConfig("DIALDEX.CFG", config); e != 0) {
    faults.push_back("DIALDEX.CFG in " + layout.dataDir + " cannot be read (" +
                     std::string(platform::DosErrorText(e)) + "): make it readable by the door's user");
    return faults;
  }
  if (!config.hostPath.empty())
    faults.push_back("DIALDEX.CFG names a host path (\"" + config.hostPath +
                     "\"): leave line 1 empty, the launcher shows the door its node");
  // The second strict-modes pass, possible only now that the config is read; it shares `told` with
  // the first, so a parent directory common to both is named once.
  CheckStrictModes(faults, told, settings, layout.dataDir, &config);
  if (warnings != nullptr && config.archivedListPath.empty())
    warnings->push_back("warning: the archived list directory (DIALDEX.CFG line 7) is empty: BBSLIST.TXT and the "
                        "archives are made in the data directory " + layout.dataDir +
                        "; set line 7 to a directory of their own with dialdex-config");
  CheckListDirectory(faults, config);
  CheckPrograms(faults, config);
  CheckKillAccess(faults, config);
  return faults;
}

// Prints one line for each fault and warning, and returns 1 if there was a fault, else 0. Warnings
// alone still give "ready" and 0.
int RunBoardCheck(const std::optional<std::string>& settingsPath, const std::string& dataDir,
                  const std::string& socketUnit) {
  // The settings file as the session finds it, under the default
  // policy alone (its own settings apply only once it has been read): each
  // fault with its mend, and the rest of the check with it read all the same.
  Faults faults;
  std::vector<std::string> told;
  const platform::PolicyResult env = platform::ProgramStrictPolicy();
  if (env.error.empty() && env.policy.enabled) {
    const char* name = "dialdex-session.cfg";
    std::optional<platform::StrictFault> fault =
        settingsPath ? platform::FindStrictFault({*settingsPath, platform::Trusted::kFile}, env.policy)
                     : platform::SettingsFileFault(dataDir, name, env.policy);
    // Only when no settings path was given and the data directory has no such file is the bare
    // name checked, without a directory. This runs before BoardFaults changes directory, so the
    // name is still relative to where the check was started.
    if (!fault && !settingsPath && platform::ResolveDosName((fs::path(dataDir) / name).string()).error != 0)
      fault = platform::SettingsFileFault("", name, env.policy);
    AddStrictFault(faults, told, fault, true);
  }
  SettingsResult settings = FindLauncherSettings(settingsPath, dataDir);
  // The second read happens only if the refusal has already been put into words above. With no
  // fault listed yet, the error goes on to the branch below and is printed there, so a refusal is
  // not lost.
  if (!settings.settings && settings.refusal != 0 && !faults.empty()) {
    // Said already: read it for the rest of the check, strict modes aside.
    platform::PolicyResult off = env;
    // Only this copy of the policy is switched off, and only for reading the file; BoardFaults
    // works out the session's policy afresh from the settings.
    off.policy.enabled = false;
    settings = FindLauncherSettings(settingsPath, dataDir, off);
  }
  // Without settings BoardFaults cannot run, so the faults gathered so far are printed before the
  // reason the file could not be used.
  if (!settings.settings) {
    for (const std::string& fault : faults) std::printf("%s\n", platform::VisibleUtf8(fault).c_str());
    std::printf("%s: mend the settings file\n", platform::VisibleUtf8(settings.error).c_str());
    return 1;
  }
  std::vector<std::string> warnings;
  // Passing `told` on keeps a fault found on the way to the settings file from being reported
  // again by the session's strict-modes pass.
  for (std::string& fault :
       BoardFaults(*settings.settings, dataDir, !socketUnit.empty() ? socketUnit : std::string(kSocketUnit), &warnings, told))
    faults.push_back(std::move(fault));
  for (const std::string& fault : faults) std::printf("%s\n", platform::VisibleUtf8(fault).c_str());
  for (const std::string& warning : warnings) std::printf("%s\n", platform::VisibleUtf8(warning).c_str());
  if (faults.empty()) std::printf("%s: ready\n", platform::VisibleUtf8(dataDir).c_str());
  return faults.empty() ? 0 : 1;
}

}  // namespace dialdex::launcher
