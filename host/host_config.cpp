#include "host/host_config.h"

#include <cstdlib>

#include "platform/pc/halt.h"
#include "platform/pc/session_end.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::host {

namespace {

constexpr std::size_t kHostDirLength = 60;
// DOS's "invalid data": a field that holds no value the session can run by.
constexpr int kInvalidData = 13;

// A length-prefixed text inside the image; the length byte cannot reach
// past the image.
std::string ImageText(const std::array<std::uint8_t, kHostConfigSize>& image, std::size_t offset) {
  std::size_t length = image[offset];
  if (offset + 1 + length > image.size()) length = image.size() - offset - 1;
  return std::string(reinterpret_cast<const char*>(image.data()) + offset + 1, length);
}

[[noreturn]] void VersionMismatch(HostConfig& config, platform::Crt& crt) {
  platform::LogEvent("refused: wrong host version: \"Version mismatch -- Please run CONFIG program\"");
  crt.WriteLn("Version mismatch -- Please run CONFIG program");
  CloseHostFiles(config);
  platform::NoteEndReason(platform::EndReason::kRefused);
  platform::Halt(1);
}

[[noreturn]] void Unusable(HostConfig& config, SharedAccess& shared, int code, const std::string& file) {
  CloseHostFiles(config);
  shared.ReportFileError("READ", code, file);
  platform::Halt(2);  // ReportFileError ends the program for READ; this says so to the compiler
}

bool Fail(HostConfig& config) {
  CloseHostFiles(config);
  return false;
}

}  // namespace

std::string HostConfig::boardName() const { return ImageText(image, config_offset::boardName); }
std::string HostConfig::dataDir() const { return ImageText(image, config_offset::dataDir); }

std::int32_t HostConfig::userRecordNumber() const {
  std::size_t o = config_offset::userRecordNumber;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(image[o]) | (image[o + 1] << 8) |
                                   (image[o + 2] << 16) | (static_cast<std::uint32_t>(image[o + 3]) << 24));
}

ClockTime HostConfig::logonTime() const {
  return ClockTime{image[config_offset::logonTime], image[config_offset::logonTime + 1]};
}

void StartHostConfig(HostConfig& config) {
  config.configOpen = false;
  config.nodesOpen = false;
  config.hostDir.clear();
  config.image.fill(0);
}

std::string NormaliseDir(std::string_view dir) {
  std::string d(dir);
  if (d.empty() || d.back() == ':' || d.back() == '\\') return d;
  return d + '\\';
}

HostConfigLocation LocateHostConfig(std::string_view hostDir, std::string_view slbbs) {
  HostConfigLocation where;
  where.hostDir = NormaliseDir(hostDir);
  where.found = platform::FindFirstFile(where.hostDir + "CONFIG.SL2", &where.size);
  if (!where.found && where.hostDir.empty()) {
    where.hostDir = NormaliseDir(std::string(slbbs).substr(0, kHostDirLength));
    where.found = platform::FindFirstFile(where.hostDir + "CONFIG.SL2", &where.size);
  }
  return where;
}

bool OpenHostFiles(HostConfig& config, SharedAccess& shared, RetryWait& wait, platform::Crt& crt) {
  const HostConfigLocation where = LocateHostConfig(config.hostDir, config.slbbs);
  config.hostDir = where.hostDir;
  if (!where.found) return Fail(config);
  if (where.size != static_cast<std::int64_t>(kHostConfigSize)) VersionMismatch(config, crt);

  // From here on the host is there: host files that cannot be used end the
  // session rather than let it run without the caller's limits.
  std::string configName = config.hostDir + "CONFIG.SL2";
  if (int e = config.configFile.Open(configName); e != 0) Unusable(config, shared, e, configName);
  config.configOpen = true;

  config.image.fill(0);
  int e = config.configFile.Seek(0);
  if (e == 0) e = config.configFile.ReadExact(config.image.data(), config.image.size());
  if (e != 0) platform::RunError(e, "read", configName);

  config.version = config.Word(config_offset::version);
  config.nodeCount = config.Word(config_offset::nodeCount);
  shared.multinode = config.nodeCount > 1;
  wait.waitMethod = config.waitMethod();
  if (config.version < kRequiredVersion) VersionMismatch(config, crt);
  config.node = config.Word(config_offset::node);
  // The node's record lies at node * 128 and the file is grown to nodeCount:
  // numbers outside that would read or write records that are not ours.
  if (config.node < 0 || config.node > 255 || config.nodeCount > 255 || config.node > config.nodeCount) {
    Unusable(config, shared, platform::dos_error::kReadPastEnd, config.dataDir() + "NODES.SL2");
  }
  // The time limit counts from the log-on minute: without one the session
  // would run by a limit nobody set.
  if (const ClockTime logon = config.logonTime(); logon.hour > 23 || logon.minute > 59)
    Unusable(config, shared, kInvalidData, configName);

  if (config.nodesFile.Open(config.dataDir() + "NODES.SL2") != 0) {
    if (int ne = config.nodesFile.Open(config.hostDir + "NODES.SL2"); ne != 0)
      Unusable(config, shared, ne, config.hostDir + "NODES.SL2");
  }
  config.nodesOpen = true;

  std::int64_t nodesSize = 0;
  if (int se = config.nodesFile.Size(&nodesSize); se != 0) platform::RunError(se, "size", config.nodesFile.Name());
  std::int64_t records = nodesSize / static_cast<std::int64_t>(kNodeRecordSize);
  if (records <= config.nodeCount) {
    const std::array<std::uint8_t, kNodeRecordSize> zeros{};
    for (std::int64_t r = records; r <= config.nodeCount; ++r) {
      shared.WriteBlock(config.nodesFile, zeros.data(), static_cast<std::int32_t>(r * kNodeRecordSize),
                        static_cast<std::uint16_t>(kNodeRecordSize));
    }
  }
  shared.ReadBlock(config.nodesFile, config.nodeRecord.data(),
                   static_cast<std::int32_t>(config.node * static_cast<int>(kNodeRecordSize)),
                   static_cast<std::uint16_t>(kNodeRecordSize));
  return true;
}

void CloseHostFiles(HostConfig& config) {
  // Every write was checked as it was made, and the next refresh opens the
  // files again: a failing close has nothing left to lose.
  if (config.configOpen) (void)config.configFile.Close();
  if (config.nodesOpen) (void)config.nodesFile.Close();
}

void WriteBackHostConfig(HostConfig& config) {
  if (!config.configOpen || !config.configFile.IsOpen()) return;
  int e = config.configFile.Seek(0);
  if (e == 0) e = config.configFile.Write(config.image.data(), config.image.size());
  if (e != 0) platform::RunError(e, "write", config.configFile.Name());
}

}  // namespace dialdex::host
