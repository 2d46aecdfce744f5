// dosadapt: stands in for the DOS archivers and transfer driver that the door
// starts (ARJ.EXE, PKZIP.EXE, LHA.EXE, DSZ.COM), translating their DOS-style
// command tails to Debian's arj, zip, lha and lrzsz. The small scripts in
// adapters/ call it as "dosadapt arj|pkzip|lha|dsz TAIL-WORDS...".
// Usage errors end with 64, a tail it cannot carry out with 2, and otherwise
// the tool's own exit status.
//
// DOS names in the tail are resolved the way the door resolves them ('\' and
// '/' both separate, names match without regard to letter case, C: maps to
// DIALDEX_DRIVE_C). Files go into an archive under their base name.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pc_settings.h"
#include "platform/pc/child_program.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/strict_modes.h"
#include "platform/pc/sysop_log.h"
#include "toolkit/command_line.h"
#include "toolkit/text.h"

namespace {

using dialdex::platform::ResolveDosName;
using dialdex::toolkit::LowerCase;

// The options end at the tool's name: what follows is the DOS program's own
// command tail, passed through as the door wrote it.
const dialdex::toolkit::CommandLineSpec kCommandLine{
    "dosadapt",
    "dosadapt [--] arj|pkzip|lha|dsz WORDS...",
    "Runs Debian's arj, zip, lha or lrzsz for the DOS archivers and transfer driver\n"
    "the door starts (ARJ.EXE, PKZIP.EXE, LHA.EXE, DSZ.COM), from their command tails.\n"
    "  -h, --help     this text\n"
    "  -V, --version  the program's version\n",
    false, true};

int Fail(const std::string& message) {
  std::fprintf(stderr, "dosadapt: %s\n", message.c_str());
  return 2;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return path;
  return std::string(buf.data()) + "/" + path;
}

void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs the tool in dir and waits; its exit status, or 127 when it did not start.
int RunIn(const std::string& dir, std::vector<std::string> args) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return Fail(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) {
      std::fprintf(stderr, "dosadapt: %s: %s\n", dir.c_str(), std::strerror(errno));
      _exit(126);
    }
    std::vector<char*> argv = Argv(args);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "dosadapt: %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) return Fail(std::string("wait: ") + std::strerror(errno));
  }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  return 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}

// ARJ and LHA: COMMAND ARCHIVE FILE...; PKZIP: [-OPTIONS] ARCHIVE FILE...
int Archive(const std::string& tool, const std::vector<std::string>& words) {
  std::size_t i = 0;
  std::string command = "a";
  if (tool == "pkzip") {
    // PKZIP adds by default; its switches mean nothing to zip.
    while (i < words.size() && words[i].size() > 1 && words[i][0] == '-') ++i;
  } else {
    if (i >= words.size()) return Fail(tool + ": no command given");
    command = LowerCase(words[i++]);
    // Only adding is supported; jlha ignores a capital letter, so it is passed small.
    if (command != "a" && command != "u") return Fail(tool + ": unsupported command " + words[i - 1]);
  }
  if (i >= words.size()) return Fail(tool + ": no archive given");
  const auto archive = ResolveDosName(words[i++], true);
  if (archive.error != 0) return Fail(tool + ": cannot resolve archive " + words[i - 1]);
  const std::string archivePath = Absolute(archive.hostPath);
  if (i >= words.size()) return Fail(tool + ": no file given");

  int status = 0;
  for (; i < words.size(); ++i) {
    const auto file = ResolveDosName(words[i]);
    if (file.error != 0) {
      status = Fail(tool + ": file not found: " + words[i]);
      continue;
    }
    std::string dir, base;
    SplitPath(file.hostPath, dir, base);
    std::vector<std::string> args;
    if (tool == "arj") args = {"arj", command, "-y", archivePath, base};
    else if (tool == "lha") args = {"lha", command, archivePath, base};
    else args = {"zip", archivePath, base};
    if (int s = RunIn(dir, std::move(args)); s != 0) status = s;
  }
  return status;
}

// The lrzsz switches a sysop may give after the command word, by the names
// lrzsz has for them. None names a file, runs a command, opens a connection
// or removes what it sent; anything else is refused.
struct SendSwitch {
  char letter;        // 0: a long name only
  std::string_view name;
  enum Value { kNone, kNumber, kBufferSize, kStopAt } value;
};
constexpr SendSwitch kSendSwitches[] = {
    {'+', "append", SendSwitch::kNone},         {'2', "twostop", SendSwitch::kNone},
    {'4', "try-4k", SendSwitch::kNone},         {0, "start-4k", SendSwitch::kNone},
    {'8', "try-8k", SendSwitch::kNone},         {0, "start-8k", SendSwitch::kNone},
    {'b', "binary", SendSwitch::kNone},         {'e', "escape", SendSwitch::kNone},
    {'E', "rename", SendSwitch::kNone},         {'k', "1k", SendSwitch::kNone},
    {'n', "newer", SendSwitch::kNone},          {'N', "newer-or-longer", SendSwitch::kNone},
    {'o', "16-bit-crc", SendSwitch::kNone},     {'O', "disable-timeouts", SendSwitch::kNone},
    {'p', "protect", SendSwitch::kNone},        {'q', "quiet", SendSwitch::kNone},
    {'r', "resume", SendSwitch::kNone},         {'R', "restricted", SendSwitch::kNone},
    {'y', "overwrite", SendSwitch::kNone},      {'Y', "overwrite-or-skip", SendSwitch::kNone},
    {'B', "bufsize", SendSwitch::kBufferSize},  {'l', "framelen", SendSwitch::kNumber},
    {'L', "packetlen", SendSwitch::kNumber},    {'m', "min-bps", SendSwitch::kNumber},
    {'M', "min-bps-time", SendSwitch::kNumber}, {'s', "stop-at", SendSwitch::kStopAt},
    {'w', "windowsize", SendSwitch::kNumber},
};

bool Digits(std::string_view s, std::size_t from = 0) {
  if (s.size() <= from || s.size() - from > 9) return false;
  for (std::size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

bool ValueFits(SendSwitch::Value kind, std::string_view v) {
  switch (kind) {
    case SendSwitch::kNone: return false;
    case SendSwitch::kNumber: return Digits(v);
    case SendSwitch::kBufferSize: return Digits(v) || v == "auto";
    case SendSwitch::kStopAt:  // HH:MM or +N
      return (v.size() > 1 && v[0] == '+' && Digits(v, 1)) ||
             (v.size() == 5 && v[2] == ':' && Digits(v.substr(0, 2)) && Digits(v.substr(3)));
  }
  return false;
}

const SendSwitch* ShortSwitch(char c) {
  for (const SendSwitch& s : kSendSwitches)
    if (s.letter == c) return &s;
  return nullptr;
}

const SendSwitch* LongSwitch(std::string_view name) {
  for (const SendSwitch& s : kSendSwitches)
    if (s.name == name) return &s;
  return nullptr;
}

// The sysop log has it too: a driver's stderr is the caller's line.
int Refuse(const std::string& why) {
  dialdex::platform::LogEvent("dsz: " + why);
  return Fail("dsz: " + why);
}

// The switches from words[i] on (i is left at the first word that is not
// one) into args; "" or what is wrong.
std::string SendSwitches(const std::vector<std::string>& words, std::size_t& i, std::vector<std::string>& args) {
  const std::string allowed = " is not one of the lrzsz switches passed on (see the adapters' notes)";
  for (; i < words.size() && words[i].size() > 1 && words[i][0] == '-'; ++i) {
    const std::string& w = words[i];
    std::string value;
    const SendSwitch* sw = nullptr;
    if (w.starts_with("--")) {
      const std::size_t eq = w.find('=');
      sw = LongSwitch(std::string_view(w).substr(2, eq == std::string::npos ? std::string::npos : eq - 2));
      if (!sw) return "switch " + w + allowed;
      if (eq != std::string::npos) {
        if (sw->value == SendSwitch::kNone) return "switch " + w + " takes no value";
        value = w.substr(eq + 1);
      }
      if (sw->value == SendSwitch::kNone) {
        args.push_back("--" + std::string(sw->name));
        continue;
      }
    } else {
      // One letter with its value, or letters that take none run together.
      for (std::size_t k = 1; k < w.size(); ++k) {
        sw = ShortSwitch(w[k]);
        if (!sw) return "switch -" + std::string(1, w[k]) + allowed;
        if (sw->value != SendSwitch::kNone) {
          if (w.size() != 2) return "switch " + w + ": -" + std::string(1, w[k]) + " takes a value of its own";
          break;
        }
        args.push_back("-" + std::string(1, w[k]));
      }
      if (sw->value == SendSwitch::kNone) continue;
    }
    if (value.empty()) {
      if (i + 1 >= words.size()) return "switch " + w + " needs a value";
      value = words[++i];
    }
    if (!ValueFits(sw->value, value)) return "switch " + w + " does not take \"" + value + "\"";
    args.push_back("--" + std::string(sw->name) + "=" + value);
  }
  return "";
}

// DSZ: [port N] [speed N] [handshake X] ... sz|sb|sx [SWITCHES] FILE...
int Send(const std::vector<std::string>& words) {
  std::size_t i = 0;
  std::string verb;
  // DSZ's line settings belong to a serial port; lrzsz works on its
  // stdin/stdout, which is the caller's line already.
  while (i < words.size()) {
    const std::string w = LowerCase(words[i]);
    if (w == "sz" || w == "sb" || w == "sx") {
      verb = w;
      ++i;
      break;
    }
    if (w == "port" || w == "speed" || w == "handshake" || w == "ha") ++i;
    ++i;
  }
  if (verb.empty()) return Fail("dsz: no send command (sz, sb or sx) given");

  std::vector<std::string> args = {verb, "-b", "-q"};
  // The door says when its line may act on control bytes (a pty under a
  // host or a telnet server): Zmodem then escapes them.
  const char* escape = std::getenv("DIALDEX_ESCAPE_CONTROLS");
  if (verb == "sz" && escape != nullptr && std::string_view(escape) == "yes") args.push_back("-e");
  if (std::string why = SendSwitches(words, i, args); !why.empty()) return Refuse(why);
  std::vector<std::string> files;
  for (; i < words.size(); ++i) {
    if (words[i].size() > 1 && words[i][0] == '-') return Refuse("switch " + words[i] + " after the file names");
    const auto file = ResolveDosName(words[i]);
    if (file.error != 0) return Fail("dsz: file not found: " + words[i]);
    files.push_back(file.hostPath);
  }
  if (files.empty()) return Fail("dsz: no file given");
  args.push_back("--");
  for (std::string& f : files) args.push_back(std::move(f));

  std::fflush(nullptr);
  std::vector<char*> argv = Argv(args);
  execvp(argv[0], argv.data());
  return Fail(args[0] + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  // Started with no PATH (a host that clears the environment), the tools
  // would not be found, and arj crashes looking for itself on it.
  const char* path = std::getenv("PATH");
  if (path == nullptr || *path == '\0') ::setenv("PATH", dialdex::platform::kChildDefaultPath, 1);
  const dialdex::toolkit::CommandLine line = dialdex::toolkit::ParseCommandLine(kCommandLine, argc, argv);
  if (line.exitNow) return *line.exitNow;
  // The drives, strict modes and the log, as the door passed them on.
  dialdex::platform::InstallPcSettings(dialdex::platform::ReadPcSettings(std::getenv));
  if (int e = dialdex::platform::EnforceStrictModes({{".", dialdex::platform::Trusted::kDirectory}}); e != 0) return e;
  if (line.operands.empty()) return dialdex::toolkit::UsageError(kCommandLine, "no tool given");
  const std::string tool = LowerCase(line.operands.front());
  const std::vector<std::string> words(line.operands.begin() + 1, line.operands.end());
  if (tool == "arj" || tool == "pkzip" || tool == "lha") return Archive(tool, words);
  if (tool == "dsz") return Send(words);
  return dialdex::toolkit::UsageError(kCommandLine, "unknown tool " + line.operands.front());
}
