#pragma once
// The present host: what the session launcher asks of the door
// (present_host_settings.h), set up beside the door at start-up. A resident
// host sits between the door and the caller and carries the console to them,
// so the status line goes to the node's local screen only; the monitor file
// keeps the node's local screen (node_monitor.h); the limits are kept while
// the door waits for a key (host_limits.h).
#include <memory>

#include "host/caller_info.h"
#include "host/console_link.h"
#include "platform/terminal/crt.h"
#include "present_host/limit_keeper.h"
#include "present_host/node_monitor.h"
#include "present_host/present_host_settings.h"

namespace dialdex::present_host {

// Keeps the monitor and the limit keeper alive while the door runs; on
// destruction the last picture is sent and the crt gets its own sink and keys
// back.
class PresentHost {
 public:
  PresentHost(platform::Crt& crt, platform::OutputSink* terminal);
  ~PresentHost();
  PresentHost(const PresentHost&) = delete;
  PresentHost& operator=(const PresentHost&) = delete;

  std::unique_ptr<MonitorSink> monitor;
  std::unique_ptr<LimitKeeper> keeper;

 private:
  platform::Crt& crt_;
  platform::OutputSink* terminal_;
  platform::KeySource& keys_;
};

// Sets the door up for what `settings` ask: a resident host carries the console through `console` (which the
// door is given too), and the limits are those of `caller`. Call before the
// door starts; keep the result for as long as the door runs.
std::unique_ptr<PresentHost> AttachPresentHost(platform::Crt& crt, platform::OutputSink* terminal,
                                               host::ConsoleLink& console, const host::CallerInfo& caller,
                                               const PresentHostSettings& settings);

}  // namespace dialdex::present_host
