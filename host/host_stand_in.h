#pragma once
// A stand-in for the bulletin-board host on one node, for tests and for a
// session launcher: it writes the host's files from a few values, and puts a
// resident host into a Machine (signature, services, information block and
// the hooks that carry the console to the caller).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace dialdex::host {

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

std::string BuildConfigImage(const StandInHostFiles& values);
std::string BuildUserFile(const StandInHostFiles& values);
std::string BuildNodesFile(const StandInHostFiles& values);

// Writes CONFIG.SL2 into configDir and USER.SL2 and NODES.SL2 into dataDir
// (both POSIX directories; dataDir empty: configDir). False on any failure.
bool WriteHostFiles(const std::string& configDir, const std::string& dataDir, const StandInHostFiles& values);

struct ResidentHostOptions {
  bool answersInfoRequest = true;  // service 199
  bool exchangeEnabled = true;
};

// What the resident host saw and what it will answer.
struct ResidentHost {
  platform::FarPtr infoBlock;
  platform::FarPtr videoHook;
  platform::FarPtr keyboardHook;
  platform::FarPtr biosVideo;     // the vectors the host found and chains to
  platform::FarPtr biosKeyboard;
  std::deque<std::uint8_t> input;  // characters for service 5
  std::string output;              // characters handed over by service 6
  int videoCalls = 0;              // calls that went through the hooks
  int keyboardCalls = 0;
};

// Vector 79h := 0000:736C, INT 7Eh services 5, 6 and 199, the information
// block in machine memory (its kept pair holding the vectors 10h and 16h found
// now), and hooks on 10h and 16h that count calls and pass them on.
std::shared_ptr<ResidentHost> InstallResidentHost(platform::Machine& machine, ResidentHostOptions options = {});

}  // namespace dialdex::host
