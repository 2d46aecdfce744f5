#pragma once
// What the session launcher asks of the door through its environment:
//   DIALDEX_HOST=resident   a host sits between the door and the caller: its
//                           resident part is put into the machine, so the
//                           status line goes to the node's local screen only;
//   DIALDEX_MONITOR=<file>  the node's local screen is kept in that file as
//                           text video memory (80 x 25 character and
//                           attribute bytes), rewritten whole at each flush.
#include <memory>
#include <string>

#include "host/host_stand_in.h"
#include "platform/crt.h"
#include "platform/machine.h"

namespace dialdex::door {

inline constexpr std::size_t kMonitorFileSize = 80 * 25 * 2;

// The local grid as text video memory: for each row, for each column, the
// character byte and then the attribute byte.
std::string VideoMemoryImage(const platform::ScreenGrid& grid);
platform::ScreenGrid GridFromVideoMemory(const std::string& bytes);

// Passes each picture on to the terminal and keeps the node's local screen in
// the monitor file, written before the terminal gets its picture, so the file
// is never behind what the caller sees.
class MonitorSink : public platform::OutputSink {
 public:
  MonitorSink(const platform::Crt& crt, platform::OutputSink* inner, std::string file);
  void Present(const platform::ScreenState& state) override;
  void Invalidate() override;

 private:
  const platform::Crt& crt_;
  platform::OutputSink* inner_;
  std::string file_;
  std::optional<platform::ScreenGrid> written_;
};

// Keeps the resident host and the monitor alive while the door runs; on
// destruction the last picture is sent and the crt gets its own sink back.
class LauncherHost {
 public:
  LauncherHost(platform::Crt& crt, platform::OutputSink* terminal);
  ~LauncherHost();
  LauncherHost(const LauncherHost&) = delete;
  LauncherHost& operator=(const LauncherHost&) = delete;

  std::shared_ptr<host::ResidentHost> resident;
  std::unique_ptr<MonitorSink> monitor;

 private:
  platform::Crt& crt_;
  platform::OutputSink* terminal_;
};

// Reads DIALDEX_HOST and DIALDEX_MONITOR and sets the door up for them. Call
// after InstallDosServices and before the door starts (the door looks for the
// host at its start-up). Keep the result for as long as the door runs.
std::unique_ptr<LauncherHost> AttachLauncherHost(platform::Crt& crt, platform::Machine& machine,
                                                 platform::OutputSink* terminal);

}  // namespace dialdex::door
