#pragma once
// The host stand-in's files: CONFIG.SL2, USER.SL2 and NODES.SL2 in the host's
// byte layouts, built from a few values. Header-only, so that tests which do
// not link the host library (the end-to-end tests) can write them too.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/host_config.h"
#include "platform/pc/dos_file.h"

namespace dialdex::present_host {

struct StandInUser {
  std::string name;
  std::int16_t accessLevel = 0;
  std::int16_t secondLevel = 0;
};

struct StandInHostFiles {
  // CONFIG.SL2
  std::string boardName = "STAND-IN BOARD";
  std::int16_t node = 1;
  std::int16_t nodeCount = 1;
  std::int16_t version = 200;
  std::string dataDir;  // as CONFIG.SL2 stores it: empty or ending in a separator
  std::int32_t userRecordNumber = 1;
  std::uint8_t logonHour = 0;
  std::uint8_t logonMinute = 0;
  std::uint8_t ansi = 1;
  std::int16_t timeLimit = 60;
  bool flagA = false, flagNl = false, flagC = false, flagS = false, flagI = false;
  std::uint8_t waitMethod = 0;
  std::uint8_t statusFg = 15;
  std::uint8_t statusBg = 1;
  std::size_t configSize = 6858;  // other sizes make a malformed file for tests

  // USER.SL2
  std::vector<StandInUser> users = {StandInUser{"ANN CALLER", 20, 10}};
  std::uint16_t userRecordSize = 256;
  std::int32_t userDataOffset = 12;

  // NODES.SL2: this many 128-byte records; negative: nodeCount + 1.
  int nodeRecords = -1;
};

namespace stand_in_detail {
inline void PutByte(std::string& b, std::size_t at, std::uint8_t v) {
  if (at < b.size()) b[at] = static_cast<char>(v);
}
inline void PutWord(std::string& b, std::size_t at, std::int32_t v) {
  PutByte(b, at, static_cast<std::uint8_t>(v & 0xFF));
  PutByte(b, at + 1, static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void PutDword(std::string& b, std::size_t at, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  PutWord(b, at, static_cast<std::int32_t>(u & 0xFFFF));
  PutWord(b, at + 2, static_cast<std::int32_t>(u >> 16));
}
inline void PutText(std::string& b, std::size_t at, const std::string& text) {
  std::size_t n = text.size() < 255 ? text.size() : 255;
  PutByte(b, at, static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) PutByte(b, at + 1 + i, static_cast<std::uint8_t>(text[i]));
}

// Replaced whole under the link rule, as every host file the programs write.
inline bool WriteWhole(const std::string& path, const std::string& bytes) {
  return platform::ReplaceHostFile(path, bytes) == 0;
}

}  // namespace stand_in_detail

inline std::string BuildConfigImage(const StandInHostFiles& v) {
  namespace o = host::config_offset;
  using Word = std::pair<std::size_t, std::int32_t>;
  using Byte = std::pair<std::size_t, std::uint8_t>;
  std::string b(v.configSize, '\0');
  // The name before the words after it: an over-long name loses its tail to them.
  stand_in_detail::PutText(b, o::boardName, v.boardName);
  for (const auto& [at, value] :
       {Word{o::node, v.node}, Word{o::nodeCount, v.nodeCount}, Word{o::version, v.version},
        Word{o::timeLimit, v.timeLimit}})
    stand_in_detail::PutWord(b, at, value);
  stand_in_detail::PutText(b, o::dataDir, v.dataDir);
  stand_in_detail::PutDword(b, o::userRecordNumber, v.userRecordNumber);
  for (const auto& [at, value] :
       {Byte{o::logonTime, v.logonHour}, Byte{o::logonTime + 1, v.logonMinute}, Byte{o::ansi, v.ansi},
        Byte{o::flagA, v.flagA}, Byte{o::flagNl, v.flagNl}, Byte{o::flagC, v.flagC}, Byte{o::flagS, v.flagS},
        Byte{o::waitMethod, v.waitMethod}, Byte{o::statusFg, v.statusFg}, Byte{o::statusBg, v.statusBg},
        Byte{o::flagI, v.flagI}})
    stand_in_detail::PutByte(b, at, value);
  return b;
}

inline std::string BuildUserFile(const StandInHostFiles& v) {
  std::string header(12, '\0');
  stand_in_detail::PutWord(header, 2, v.userRecordSize);
  stand_in_detail::PutDword(header, 4, v.userDataOffset);
  std::size_t start = v.userDataOffset > 12 ? static_cast<std::size_t>(v.userDataOffset) : 12;
  std::string b = header + std::string(start - 12, '\0');
  for (const StandInUser& u : v.users) {
    std::string record(v.userRecordSize, '\0');
    stand_in_detail::PutText(record, 17, u.name);
    stand_in_detail::PutWord(record, 206, u.accessLevel);
    stand_in_detail::PutWord(record, 208, u.secondLevel);
    b += record;
  }
  return b;
}

inline std::string BuildNodesFile(const StandInHostFiles& v) {
  int records = v.nodeRecords >= 0 ? v.nodeRecords : v.nodeCount + 1;
  if (records < 0) records = 0;
  return std::string(static_cast<std::size_t>(records) * host::kNodeRecordSize, '\0');
}

// Writes CONFIG.SL2 into configDir and USER.SL2 and NODES.SL2 into dataDir
// (both POSIX directories; dataDir empty: configDir). False on any failure.
inline bool WriteHostFiles(const std::string& configDir, const std::string& dataDir, const StandInHostFiles& values) {
  const std::string& data = dataDir.empty() ? configDir : dataDir;
  return stand_in_detail::WriteWhole(configDir + "/CONFIG.SL2", BuildConfigImage(values)) &&
         stand_in_detail::WriteWhole(data + "/USER.SL2", BuildUserFile(values)) &&
         stand_in_detail::WriteWhole(data + "/NODES.SL2", BuildNodesFile(values));
}

}  // namespace dialdex::present_host
