#pragma once
// The host's configuration record (CONFIG.SL2, one record of 6858 bytes) and
// node file (NODES.SL2, 128-byte records), found in the host directory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/caller_info.h"
#include "host/retry_wait.h"
#include "host/shared_file.h"
#include "platform/terminal/crt.h"
#include "platform/pc/dos_file.h"

namespace dialdex::host {

inline constexpr std::size_t kHostConfigSize = 6858;
inline constexpr std::size_t kNodeRecordSize = 128;
inline constexpr int kRequiredVersion = 200;

// Byte offsets of the fields the door uses.
namespace config_offset {
inline constexpr std::size_t boardName = 0, node = 57, nodeCount = 59, version = 61, dataDir = 155,
                             userRecordNumber = 616, logonTime = 684, ansi = 693, timeLimit = 695, flagA = 698,
                             flagNl = 699, flagC = 700, flagS = 701, waitMethod = 816, statusFg = 2148,
                             statusBg = 2149, flagI = 5922;
}

struct HostConfig {
  std::string hostDir;  // at most 60 characters plus the separator NormaliseDir adds
  std::string slbbs;    // the host's SLBBS, looked in when hostDir is empty
  std::array<std::uint8_t, kHostConfigSize> image{};
  std::int16_t version = 0;
  std::int16_t node = 0;
  std::int16_t nodeCount = 0;
  std::array<std::uint8_t, kNodeRecordSize> nodeRecord{};
  bool configOpen = false;
  bool nodesOpen = false;
  platform::DosFile configFile;
  platform::DosFile nodesFile;

  // Fields of the image as last read.
  std::string boardName() const;
  std::string dataDir() const;
  std::int32_t userRecordNumber() const;
  ClockTime logonTime() const;
  std::uint8_t ansi() const { return image[config_offset::ansi]; }
  std::int16_t timeLimit() const { return Word(config_offset::timeLimit); }
  std::uint8_t flagA() const { return image[config_offset::flagA]; }
  std::uint8_t flagNl() const { return image[config_offset::flagNl]; }
  std::uint8_t flagC() const { return image[config_offset::flagC]; }
  std::uint8_t flagS() const { return image[config_offset::flagS]; }
  std::uint8_t flagI() const { return image[config_offset::flagI]; }
  std::uint8_t waitMethod() const { return image[config_offset::waitMethod]; }
  std::uint8_t statusFg() const { return image[config_offset::statusFg]; }
  std::uint8_t statusBg() const { return image[config_offset::statusBg]; }
  std::int16_t Word(std::size_t offset) const {
    return static_cast<std::int16_t>(image[offset] | (image[offset + 1] << 8));
  }
};

// Start-up: files marked closed, directory empty, image zero. (Existing
// record and byte files always open read/write, deny none, on this platform.)
void StartHostConfig(HostConfig& config);

// "" stays; a text ending in ':' or '\' stays; anything else gains '\'.
std::string NormaliseDir(std::string_view dir);

// Where CONFIG.SL2 is looked for: the host directory (normalised); when that
// is empty and holds none, the directory SLBBS names (cut to 60 characters).
struct HostConfigLocation {
  std::string hostDir;  // the directory searched last
  bool found = false;
  std::int64_t size = 0;
};
HostConfigLocation LocateHostConfig(std::string_view hostDir, std::string_view slbbs);

// Finds and opens CONFIG.SL2 and NODES.SL2, reads the configuration record
// and this node's record; true when both are open, false only when there is
// no CONFIG.SL2 (a door without a host). Ends the program with exit code 1 on
// a version mismatch. Found host files that cannot be used (CONFIG.SL2 not
// openable, no NODES.SL2, node numbers that would put the node's record
// outside 0..255 or past the records the file is grown to, a log-on time
// that is no time of day) end it with
// "READ Error <code> on file <name>" and exit code 2.
[[nodiscard]] bool OpenHostFiles(HostConfig& config, SharedAccess& shared, RetryWait& wait, platform::Crt& crt);
void CloseHostFiles(HostConfig& config);
// The image back as the one record of CONFIG.SL2 (which must be open).
void WriteBackHostConfig(HostConfig& config);

}  // namespace dialdex::host
