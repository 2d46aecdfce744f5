#include "host/host_config.h"

#include <cstdlib>

#include "platform/pc/halt.h"

namespace dialdex::host {

namespace {

constexpr std::size_t kHostDirLength = 60;

// A length-prefixed text inside the image; the length byte cannot reach
// past the image.
std::string ImageText(const std::array<std::uint8_t, kHostConfigSize>& image, std::size_t offset) {
  std::size_t length = image[offset];
  if (offset + 1 + length > image.size()) length = image.size() - offset - 1;
  return std::string(reinterpret_cast<const char*>(image.data()) + offset + 1, length);
}

[[noreturn]] void VersionMismatch(HostConfig& config, platform::Crt& crt) {
  crt.WriteLn("Version mismatch -- Please run CONFIG program");
  CloseHostFiles(config);
  platform::Halt(1);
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

HostConfigLocation LocateHostConfig(std::string_view hostDir) {
  HostConfigLocation where;
  where.hostDir = NormaliseDir(hostDir);
  where.found = platform::FindFirstFile(where.hostDir + "CONFIG.SL2", &where.size);
  if (!where.found && where.hostDir.empty()) {
    const char* env = std::getenv("SLBBS");
    where.hostDir = NormaliseDir(std::string(env != nullptr ? env : "").substr(0, kHostDirLength));
    where.found = platform::FindFirstFile(where.hostDir + "CONFIG.SL2", &where.size);
  }
  return where;
}

bool OpenHostFiles(HostConfig& config, SharedAccess& shared, Multitasker& multitasker, platform::Crt& crt) {
  const HostConfigLocation where = LocateHostConfig(config.hostDir);
  config.hostDir = where.hostDir;
  if (!where.found) return Fail(config);
  if (where.size != static_cast<std::int64_t>(kHostConfigSize)) VersionMismatch(config, crt);

  std::string configName = config.hostDir + "CONFIG.SL2";
  if (config.configFile.Open(configName) != 0) return Fail(config);
  config.configOpen = true;

  config.image.fill(0);
  int e = config.configFile.Seek(0);
  if (e == 0) e = config.configFile.ReadExact(config.image.data(), config.image.size());
  if (e != 0) platform::RunError(e, "read", configName);

  config.version = config.Word(config_offset::version);
  config.nodeCount = config.Word(config_offset::nodeCount);
  shared.multinode = config.nodeCount > 1;
  multitasker.waitMethod = config.waitMethod();
  if (config.version < kRequiredVersion) VersionMismatch(config, crt);
  config.node = config.Word(config_offset::node);
  // The node's record lies at node * 128 and the file is grown to nodeCount:
  // numbers outside that would read or write records that are not ours.
  if (config.node < 0 || config.node > 255 || config.nodeCount > 255 || config.node > config.nodeCount) {
    return Fail(config);
  }

  if (config.nodesFile.Open(config.dataDir() + "NODES.SL2") != 0 &&
      config.nodesFile.Open(config.hostDir + "NODES.SL2") != 0) {
    return Fail(config);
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
