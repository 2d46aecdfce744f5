#include "launcher/host_files.h"

#include <algorithm>
#include <filesystem>

#include "launcher/host_file_reads.h"
#include "launcher/launch_lock.h"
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

namespace {

// Replaces path with bytes; false with the line (and whether the name was
// refused) in w when it could not.
bool ReplaceWhole(const std::string& path, const std::string& bytes, WrittenSession& w,
                  platform::Durability durability = platform::Durability::kFlushed) {
  const platform::DosResult e = platform::ReplaceHostFile(path, bytes, durability);
  if (e == 0) return true;
  w.error = HostFileErrorLine("write", path, e);
  w.refused = RefusedName(e);
  return false;
}

// The door keeps 60 characters of SLBBS, and CONFIG.SL2 holds the host
// directory in a 255-character text.
std::string CheckLayoutFits(const NodeLayout& layout) {
  if (layout.slbbs.size() > 60)
    return "node directory " + layout.slbbs + " is longer than the 60 characters the door reads of SLBBS";
  if (layout.hostDir.size() + 1 > 255) return "host directory " + layout.hostDir + " is longer than CONFIG.SL2 can hold";
  return "";
}

struct UserFileUpdate {
  std::string bytes;  // the whole new USER.SL2
  bool changed = true;  // false: the file already holds these bytes
  std::int32_t recordNumber = 0;
  bool newCaller = false;
  std::string storedName;  // the caller's name as their record spells it
  std::int16_t secondLevel = 0;
  std::string error;
  bool refused = false;
};

// An empty USER.SL2: the 12-byte header, records of kNewUserRecordSize from
// offset 12.
std::string NewUserFile() {
  std::string users(12, '\0');
  PutWord(users, 2, static_cast<int>(kNewUserRecordSize));
  users[4] = 12;
  return users;
}

// The record whose name is the caller's (without regard to case); count when
// there is none.
std::size_t FindCaller(const std::string& users, std::size_t first, std::size_t recordSize, std::size_t count,
                       const std::string& callerName) {
  const std::string wanted = platform::UpperCase(callerName);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = first + i * recordSize + kNameOffset;
    std::size_t len = static_cast<std::uint8_t>(users[at]);
    if (len <= recordSize - kNameOffset - 1 && platform::UpperCase(users.substr(at + 1, len)) == wanted) return i;
  }
  return count;
}

// USER.SL2 with the caller's record (found by name, else appended) carrying
// the drop file's access level.
UserFileUpdate UpdateUserFile(const std::string& userPath, const LauncherSettings& settings, const DropFile& drop,
                              const std::string& callerName) {
  UserFileUpdate u;
  HostFileRead read = ReadUserFile(userPath);
  u.error = read.error;
  u.refused = read.refused;
  if (!u.error.empty()) return u;
  std::string& users = u.bytes;
  const std::string onFile = read.found ? read.bytes : std::string();  // nothing for a file not there
  users = read.found ? std::move(read.bytes) : NewUserFile();
  if (users.size() < 12) {
    u.error = userPath + " is shorter than its 12-byte header";
    return u;
  }
  std::size_t recordSize = Word(users, 2);
  std::size_t first = Word(users, 4) | (Word(users, 6) << 16);
  if (recordSize < kMinUserRecord || first < 12 || first > users.size() + recordSize) {
    u.error = userPath + " has a header this launcher cannot use (record size " + std::to_string(recordSize) +
              ", first record at " + std::to_string(first) + ")";
    return u;
  }
  if (users.size() < first) users.resize(first, '\0');
  std::size_t count = (users.size() - first) / recordSize;
  users.resize(first + count * recordSize);  // a torn last record is no caller's
  std::size_t index = FindCaller(users, first, recordSize, count, callerName);
  if (index == count) {
    if (count >= kMaxUserRecords) {
      u.error = userPath + " holds " + std::to_string(count) + " callers' records, and no other fits";
      return u;
    }
    std::string record(recordSize, '\0');
    record[kNameOffset] = static_cast<char>(callerName.size());
    record.replace(kNameOffset + 1, callerName.size(), callerName);
    PutWord(record, kSecondOffset, settings.secondLevel);
    users += record;
    u.newCaller = true;
  }
  std::int16_t access = static_cast<std::int16_t>(std::clamp<long>(drop.securityLevel, 0, 32767));
  const std::size_t record = first + index * recordSize;
  PutWord(users, record + kAccessOffset, access);
  u.recordNumber = static_cast<std::int32_t>(index + 1);
  const std::size_t nameLength = static_cast<std::uint8_t>(users[record + kNameOffset]);
  u.storedName = users.substr(record + kNameOffset + 1, std::min(nameLength, recordSize - kNameOffset - 1));
  u.secondLevel = static_cast<std::int16_t>(Word(users, record + kSecondOffset));
  u.changed = users != onFile;
  return u;
}

// NODES.SL2 grown to records 0 to the node count; the bytes already there
// stay. grown says whether it needs writing at all.
struct NodesFileUpdate {
  std::string bytes;
  bool grown = false;
  std::string error;
  bool refused = false;
};

NodesFileUpdate GrowNodesFile(const std::string& nodesPath, int nodeCount) {
  NodesFileUpdate n;
  const std::size_t wanted = static_cast<std::size_t>(nodeCount + 1) * host::kNodeRecordSize;
  HostFileRead read = ReadNodesFile(nodesPath, wanted);
  n.error = read.error;
  n.refused = read.refused;
  if (!n.error.empty()) return n;
  n.bytes = std::move(read.bytes);
  n.grown = n.bytes.size() < wanted;
  if (n.grown) n.bytes.resize(wanted, '\0');
  return n;
}

present_host::StandInHostFiles SessionValues(const LauncherSettings& settings, const DropFile& drop, int node,
                                             int nodeCount, const NodeLayout& layout, LogonTime now,
                                             std::int32_t userRecordNumber) {
  present_host::StandInHostFiles v;
  v.boardName = settings.boardName;
  v.node = static_cast<std::int16_t>(node);
  v.nodeCount = static_cast<std::int16_t>(nodeCount);
  v.dataDir = layout.hostDir + "/";
  v.userRecordNumber = userRecordNumber;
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
  return v;
}

// The caller as the door is to see them: the record's spelling and second
// level, the drop file's access and time, the settings' board and status line.
host::CallerInfo CallerFor(const LauncherSettings& settings, const DropFile& drop, int node, LogonTime now,
                           const UserFileUpdate& users) {
  host::CallerInfo c;
  c.named = true;
  c.name = users.storedName;
  c.accessLevel = static_cast<std::int16_t>(std::clamp<long>(drop.securityLevel, 0, 32767));
  c.secondLevel = users.secondLevel;
  c.logonTime = host::ClockTime{now.hour, now.minute};
  c.timeLimit = static_cast<std::int16_t>(std::min<long>(drop.minutesLeft, 32767));
  c.boardName = settings.boardName.substr(0, 255);
  c.ansi = drop.Ansi();
  c.node = static_cast<std::int16_t>(node);
  // A serial port's rate is the line's; for a telnet call hosts write a
  // figure of their own, and a caller behind it may be far faster.
  const bool serial = drop.commType == CommType::kSerial;
  c.lineSpeed = serial ? static_cast<std::int32_t>(std::clamp<long>(drop.baud, 0, 2147483647)) : 0;
  c.statusFg = static_cast<std::uint8_t>(settings.statusFg);
  c.statusBg = static_cast<std::uint8_t>(settings.statusBg);
  c.flags = host::HostFlags{settings.flagS, settings.flagA, settings.flagC, settings.flagNl, settings.flagI};
  return c;
}

// The host or node directory, made when it is not there, and under the link
// rule either way: a link of another account at its name is not followed, so
// nothing is made or written where it points.
bool MakeDirectory(const std::string& dir, WrittenSession& w) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) fs::create_directories(dir, ec);
  if (ec) {
    w.error = "cannot create " + dir + ": " + ec.message();
    return false;
  }
  if (const platform::DosResult e = platform::CheckDirectory(dir); e != 0) {
    w.error = HostFileErrorLine("write into", dir, e);
    w.refused = RefusedName(e);
    return false;
  }
  return true;
}

}  // namespace

WrittenSession WriteNodeHostFiles(const LauncherSettings& settings, const DropFile& drop, int node,
                                  const NodeLayout& layout, LogonTime now) {
  WrittenSession w;
  w.callerName = CallerNameFor(settings, drop);
  if (w.error = CheckLayoutFits(layout); !w.error.empty()) return w;
  if (!MakeDirectory(layout.hostDir, w) || !MakeDirectory(layout.nodeDir, w)) return w;
  LaunchLock lock(layout.hostDir);
  if (!lock.Held()) {
    w.error = lock.Error();
    w.refused = lock.Refused();
    return w;
  }

  const std::string userPath = layout.hostDir + "/USER.SL2";
  UserFileUpdate users = UpdateUserFile(userPath, settings, drop, w.callerName);
  if (!users.error.empty()) {
    w.error = users.error;
    w.refused = users.refused;
    return w;
  }
  w.userRecordNumber = users.recordNumber;
  w.newCaller = users.newCaller;
  w.caller = CallerFor(settings, drop, node, now, users);

  const int nodeCount = std::max(settings.nodeCount, node);
  const std::string nodesPath = layout.hostDir + "/NODES.SL2";
  NodesFileUpdate nodes = GrowNodesFile(nodesPath, nodeCount);
  if (!nodes.error.empty()) {
    w.error = nodes.error;
    w.refused = nodes.refused;
    return w;
  }

  // The shared files first: a CONFIG.SL2 must never name a record that is
  // not there yet.
  // A caller called before at the same level changes nothing in it.
  if (users.changed && !ReplaceWhole(userPath, users.bytes, w)) return w;
  if (nodes.grown && !ReplaceWhole(nodesPath, nodes.bytes, w)) return w;
  const present_host::StandInHostFiles values =
      SessionValues(settings, drop, node, nodeCount, layout, now, w.userRecordNumber);
  // The node's own file, rebuilt at every call: nothing to wait for the disk for.
  (void)ReplaceWhole(layout.nodeDir + "/CONFIG.SL2", present_host::BuildConfigImage(values), w,
                     platform::Durability::kLive);
  return w;
}

}  // namespace dialdex::launcher
