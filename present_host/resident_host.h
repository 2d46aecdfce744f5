#pragma once
// A stand-in for the bulletin-board host on one node, for tests and for a
// session launcher: it writes the host's files from a few values, and puts a
// resident host into a Machine (signature, services, information block and
// the hooks that carry the console to the caller).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "present_host/host_file_images.h"
#include "platform/pc/machine.h"

namespace dialdex::present_host {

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

}  // namespace dialdex::present_host
