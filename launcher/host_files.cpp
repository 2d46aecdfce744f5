#include "launcher/host_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/ascii_case.h"
#include "platform/pc/dos_file.h"
#include "present_host/host_file_images.h"

namespace dialdex::launcher {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kNameOffset = 17, kAccessOffset = 206, kSecondOffset = 208, kMinUserRecord = 210;
constexpr std::size_t kNewUserRecordSize = 256;

std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string Absolute(const std::string& p, const std::string& base) {
  fs::path path(p);
  if (path.is_relative()) path = fs::path(base) / path;
  return StripSlash(path.lexically_normal().string());
}

std::uint32_t Word(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}

void PutWord(std::string& b, std::size_t at, int v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

bool ReadWhole(const std::string& path, std::string& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return false;
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// Held while the shared host files are read and replaced, so that two
// launchers starting at once do not both append the same new caller.
class HostLock {
 public:
  explicit HostLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~HostLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

NodeLayout LayoutFor(const LauncherSettings& settings, const std::string& dataDir, int node) {
  NodeLayout l;
  std::string cwd = fs::current_path().string();
  std::string data = Absolute(dataDir.empty() ? "." : dataDir, cwd);
  l.dataDir = data == "/" ? data : data + "/";
  l.hostDir = Absolute(settings.hostDir.empty() ? "HOST" : settings.hostDir, data);
  l.nodeDir = l.hostDir + "/NODE" + std::to_string(node);
  std::string monitorDir = settings.monitorDir.empty() ? l.hostDir : Absolute(settings.monitorDir, data);
  l.monitorFile = monitorDir + "/NODE" + std::to_string(node) + ".SCR";
  // The door keeps 60 characters of SLBBS; a path inside the data directory
  // is given relative to it, which keeps it short.
  if (l.nodeDir.compare(0, l.dataDir.size(), l.dataDir) == 0) {
    l.slbbs = l.nodeDir.substr(l.dataDir.size());
  } else {
    l.slbbs = l.nodeDir;
  }
  return l;
}

std::string CallerNameFor(const LauncherSettings& settings, const DropFile& drop) {
  const std::string& first = settings.callerName == CallerNameSource::kAlias ? drop.alias : drop.realName;
  const std::string& second = settings.callerName == CallerNameSource::kAlias ? drop.realName : drop.alias;
  std::string name = first.empty() ? second : first;
  if (name.size() > 30) name.resize(30);
  return name;
}

std::string ReplaceWhole(const std::string& path, const std::string& bytes) {
  if (int e = platform::ReplaceHostFile(path, bytes); e != 0)
    return "cannot write " + path + " (run-time error " + std::to_string(e) + ")";
  return "";
}

WrittenSession WriteNodeHostFiles(const LauncherSettings& settings, const DropFile& drop, int node,
                                  const NodeLayout& layout, LogonTime now) {
  WrittenSession w;
  w.callerName = CallerNameFor(settings, drop);
  if (layout.slbbs.size() > 60) {
    w.error = "node directory " + layout.slbbs + " is longer than the 60 characters the door reads of SLBBS";
    return w;
  }
  if (layout.hostDir.size() + 1 > 255) {
    w.error = "host directory " + layout.hostDir + " is longer than CONFIG.SL2 can hold";
    return w;
  }
  std::error_code ec;
  fs::create_directories(layout.nodeDir, ec);
  if (ec) {
    w.error = "cannot create " + layout.nodeDir + ": " + ec.message();
    return w;
  }
  HostLock lock(layout.hostDir + "/LAUNCH.LCK");
  if (!lock.ok()) {
    w.error = "cannot lock " + layout.hostDir + "/LAUNCH.LCK: " + std::strerror(errno);
    return w;
  }

  // USER.SL2: the record of this caller's name, or a new one at the end.
  const std::string userPath = layout.hostDir + "/USER.SL2";
  std::string users;
  std::string readError;
  if (!ReadWhole(userPath, users, readError)) {
    if (!readError.empty()) {
      w.error = readError;
      return w;
    }
    users = std::string(12, '\0');
    PutWord(users, 2, static_cast<int>(kNewUserRecordSize));
    users[4] = 12;
  }
  if (users.size() < 12) {
    w.error = userPath + " is shorter than its 12-byte header";
    return w;
  }
  std::size_t recordSize = Word(users, 2);
  std::size_t first = Word(users, 4) | (Word(users, 6) << 16);
  if (recordSize < kMinUserRecord || first < 12 || first > users.size() + recordSize) {
    w.error = userPath + " has a header this launcher cannot use (record size " + std::to_string(recordSize) +
              ", first record at " + std::to_string(first) + ")";
    return w;
  }
  if (users.size() < first) users.resize(first, '\0');
  std::size_t count = (users.size() - first) / recordSize;
  users.resize(first + count * recordSize);  // a torn last record is no caller's
  std::int16_t access = static_cast<std::int16_t>(std::clamp<long>(drop.securityLevel, 0, 32767));
  const std::string wanted = platform::UpperCase(w.callerName);
  std::size_t index = count;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = first + i * recordSize + kNameOffset;
    std::size_t len = static_cast<std::uint8_t>(users[at]);
    if (len <= recordSize - kNameOffset - 1 && platform::UpperCase(users.substr(at + 1, len)) == wanted) {
      index = i;
      break;
    }
  }
  if (index == count) {
    std::string record(recordSize, '\0');
    record[kNameOffset] = static_cast<char>(w.callerName.size());
    record.replace(kNameOffset + 1, w.callerName.size(), w.callerName);
    PutWord(record, kSecondOffset, settings.secondLevel);
    users += record;
    w.newCaller = true;
  }
  PutWord(users, first + index * recordSize + kAccessOffset, access);
  w.userRecordNumber = static_cast<std::int32_t>(index + 1);

  // NODES.SL2: records 0 to the node count; the bytes already there stay.
  int nodeCount = std::max(settings.nodeCount, node);
  const std::string nodesPath = layout.hostDir + "/NODES.SL2";
  std::string nodes;
  if (!ReadWhole(nodesPath, nodes, readError) && !readError.empty()) {
    w.error = readError;
    return w;
  }
  std::size_t nodesWanted = static_cast<std::size_t>(nodeCount + 1) * host::kNodeRecordSize;
  bool growNodes = nodes.size() < nodesWanted;
  if (growNodes) nodes.resize(nodesWanted, '\0');

  present_host::StandInHostFiles v;
  v.boardName = settings.boardName;
  v.node = static_cast<std::int16_t>(node);
  v.nodeCount = static_cast<std::int16_t>(nodeCount);
  v.dataDir = layout.hostDir + "/";
  v.userRecordNumber = w.userRecordNumber;
  v.logonHour = static_cast<std::uint8_t>(now.hour);
  v.logonMinute = static_cast<std::uint8_t>(now.minute);
  v.ansi = drop.Ansi() ? 1 : 0;
  v.timeLimit = static_cast<std::int16_t>(std::min<long>(drop.minutesLeft, 32767));
  v.flagA = settings.flagA;
  v.flagNl = settings.flagNl;
  v.flagC = settings.flagC;
  v.flagS = settings.flagS;
  v.flagI = settings.flagI;
  v.waitMethod = static_cast<std::uint8_t>(settings.waitMethod);
  v.statusFg = static_cast<std::uint8_t>(settings.statusFg);
  v.statusBg = static_cast<std::uint8_t>(settings.statusBg);

  // The shared files first: a CONFIG.SL2 must never name a record that is
  // not there yet.
  if (std::string e = ReplaceWhole(userPath, users); !e.empty()) {
    w.error = e;
    return w;
  }
  if (growNodes) {
    if (std::string e = ReplaceWhole(nodesPath, nodes); !e.empty()) {
      w.error = e;
      return w;
    }
  }
  if (std::string e = ReplaceWhole(layout.nodeDir + "/CONFIG.SL2", present_host::BuildConfigImage(v)); !e.empty()) {
    w.error = e;
    return w;
  }
  return w;
}

}  // namespace dialdex::launcher
