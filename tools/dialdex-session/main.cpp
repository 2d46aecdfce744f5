// dialdex-session: runs the door for one caller of a BBS host that writes a
// DOOR32.SYS. Writes the node's host files from the drop file, then becomes
// the door (exec), so the door's exit code is the host's answer.
//
//   dialdex-session [--settings FILE] DROPFILE NODE DATADIR
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/caller_socket.h"
#include "launcher/drop_file.h"
#include "launcher/host_files.h"
#include "launcher/settings.h"
#include "platform/pc/dos_file.h"

namespace fs = std::filesystem;
using namespace dialdex;

namespace {

// Exit codes of the launcher itself (the door's own are 0, 1, 2 and DOS
// error codes below 64).
constexpr int kUsage = 64, kBadInput = 65, kNoDoor = 69, kHostFiles = 74;

[[noreturn]] void Fail(int code, const std::string& line) {
  std::fprintf(stderr, "dialdex-session: %s\n", line.c_str());
  std::exit(code);
}

std::string SelfDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : self.parent_path().string();
}

bool IsFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first line of DIALDEX.CFG, read as the door reads it.
bool ReadHostPath(const std::string& cfg, std::string& hostPath) {
  platform::TextReader reader;
  if (reader.Open(cfg) != 0) return false;
  hostPath.clear();
  reader.ReadLine(hostPath);
  reader.Close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string settingsPath;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--settings") {
      if (i + 1 >= argc) Fail(kUsage, "--settings needs a file name");
      settingsPath = argv[++i];
    } else if (a.rfind("--settings=", 0) == 0) {
      settingsPath = a.substr(11);
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: dialdex-session [--settings FILE] DROPFILE NODE DATADIR\n");
      return 0;
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 3) Fail(kUsage, "usage: dialdex-session [--settings FILE] DROPFILE NODE DATADIR");

  const std::string& nodeText = args[1];
  int node = 0;
  if (nodeText.empty() || nodeText.size() > 3 || nodeText.find_first_not_of("0123456789") != std::string::npos ||
      (node = std::atoi(nodeText.c_str())) < 1 || node > 255) {
    Fail(kUsage, "node must be a number from 1 to 255, not \"" + nodeText + "\"");
  }
  std::string dataDir = args[2];
  struct stat st{};
  if (::stat(dataDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Fail(kUsage, "data directory " + dataDir + " is not a directory");

  // Settings: the named file, else dialdex-session.cfg in the data directory,
  // else one in the working directory, else the defaults.
  launcher::SettingsResult settings;
  if (!settingsPath.empty()) {
    settings = launcher::ReadLauncherSettings(settingsPath, true);
  } else if (IsFile(dataDir + "/dialdex-session.cfg")) {
    settings = launcher::ReadLauncherSettings(dataDir + "/dialdex-session.cfg", true);
  } else {
    settings = launcher::ReadLauncherSettings("dialdex-session.cfg", false);
  }
  if (!settings.settings) Fail(kBadInput, settings.error);

  launcher::DropFileResult drop = launcher::ReadDoor32(args[0]);
  if (!drop.drop) Fail(kBadInput, drop.error);

  launcher::NodeLayout layout = launcher::LayoutFor(*settings.settings, dataDir, node);

  // The door reads DIALDEX.CFG from its working directory, the data
  // directory; its host path must be empty so that SLBBS leads to the node.
  std::string cfg = layout.dataDir + "DIALDEX.CFG";
  std::string hostPath;
  if (!ReadHostPath(cfg, hostPath)) Fail(kUsage, "no DIALDEX.CFG in " + layout.dataDir + " (run dialdex-config there)");
  if (!hostPath.empty()) {
    Fail(kUsage, "DIALDEX.CFG in " + layout.dataDir + " names a host path (\"" + hostPath +
                     "\"); leave it empty, the launcher shows the door its node through SLBBS");
  }

  std::string door = settings.settings->dialdex;
  if (door.empty()) {
    door = SelfDir() + "/dialdex";
  } else if (fs::path(door).is_relative()) {
    door = layout.dataDir + door;
  }
  if (::access(door.c_str(), X_OK) != 0) Fail(kNoDoor, "cannot run the door " + door + ": " + std::strerror(errno));

  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  launcher::WrittenSession written =
      launcher::WriteNodeHostFiles(*settings.settings, *drop.drop, node, layout, launcher::LogonTime{local.tm_hour, local.tm_min});
  if (!written.error.empty()) Fail(kHostFiles, written.error);

  std::error_code ec;
  fs::create_directories(fs::path(layout.monitorFile).parent_path(), ec);
  if (ec) Fail(kHostFiles, "cannot create the monitor directory of " + layout.monitorFile + ": " + ec.message());

  ::setenv("SLBBS", layout.slbbs.c_str(), 1);
  ::setenv("DIALDEX_MONITOR", layout.monitorFile.c_str(), 1);
  launcher::PassCallerSocket(*drop.drop);
  if (drop.drop->OnLine()) {
    ::setenv("DIALDEX_HOST", "resident", 1);
    const std::string& cs = settings.settings->lineCharset;
    if (cs != "locale") ::setenv("DIALDEX_CHARSET", cs.c_str(), 0);
  } else {
    ::unsetenv("DIALDEX_HOST");
  }
  if (::chdir(layout.dataDir.c_str()) != 0) Fail(kUsage, "cannot enter " + layout.dataDir + ": " + std::strerror(errno));

  std::string prefix = layout.dataDir;
  char* doorArgv[] = {door.data(), prefix.data(), nullptr};
  ::execv(door.c_str(), doorArgv);
  Fail(kNoDoor, "cannot run the door " + door + ": " + std::strerror(errno));
}
