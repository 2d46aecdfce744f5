#pragma once
// The present host: what the session launcher asks of the door through its
// environment, set up beside the door at start-up.
//   DIALDEX_HOST=resident   a host sits between the door and the caller and
//                           carries the console to them, so the status line
//                           goes to the node's local screen only;
//   DIALDEX_MONITOR=<file>  the node's local screen is kept in that file
//                           (see node_monitor.h);
//   DIALDEX_LIMITS=host     the host keeps the caller's limits while the door
//                           waits for a key (see host_limits.h).
#include <memory>

#include "host/caller_info.h"
#include "host/console_link.h"
#include "platform/terminal/crt.h"
#include "present_host/limit_keeper.h"
#include "present_host/node_monitor.h"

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

// Reads DIALDEX_HOST, DIALDEX_MONITOR and DIALDEX_LIMITS and sets the door up
// for them: a resident host carries the console through `console` (which the
// door is given too), and the limits are those of `caller`. Call before the
// door starts; keep the result for as long as the door runs.
std::unique_ptr<PresentHost> AttachPresentHost(platform::Crt& crt, platform::OutputSink* terminal,
                                               host::ConsoleLink& console, const host::CallerInfo& caller);

}  // namespace dialdex::present_host
