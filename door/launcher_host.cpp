/*
 * Connects the screen to a resident host and to a monitor file, each chosen by an environment
 * variable. The monitor sits between the screen and the terminal as a sink, saving the picture and
 * passing the output on.
 */
#include "door/launcher_host.h"

#include <cstdlib>
#include <string_view>

#include "launcher/host_files.h"

namespace dialdex::door {

// Character then attribute for each cell, in grid order, the layout of PC text-mode memory.
std::string VideoMemoryImage(const platform::ScreenGrid& grid) {
  std::string bytes;
  bytes.reserve(kMonitorFileSize);
  for (const platform::Cell& c : grid.cells) {
    bytes.push_back(static_cast<char>(c.ch));
    bytes.push_back(static_cast<char>(c.attr));
  }
  return bytes;
}

platform::ScreenGrid GridFromVideoMemory(const std::string& bytes) {
  platform::ScreenGrid grid;
  // A short image fills only the cells it has whole pairs for; the rest keep their defaults.
  for (std::size_t i = 0; i < grid.cells.size() && 2 * i + 1 < bytes.size(); ++i) {
    grid.cells[i].ch = static_cast<std::uint8_t>(bytes[2 * i]);
    grid.cells[i].attr = static_cast<std::uint8_t>(bytes[2 * i + 1]);
  }
  return grid;
}

MonitorSink::MonitorSink(const platform::Crt& crt, platform::OutputSink* inner, std::string file)
    : crt_(crt), inner_(inner), file_(std::move(file)) {}

void MonitorSink::Present(const platform::ScreenState& state) {
  const platform::ScreenGrid& local = crt_.Screen();
  if (!written_ || *written_ != local) {
    // A monitor that cannot be written must not end the caller's session.
    if (launcher::ReplaceWhole(file_, VideoMemoryImage(local)).empty()) written_ = local;
  }
  if (inner_) inner_->Present(state);
}

void MonitorSink::Invalidate() {
  if (inner_) inner_->Invalidate();
}

LauncherHost::LauncherHost(platform::Crt& crt, platform::OutputSink* terminal) : crt_(crt), terminal_(terminal) {}

LauncherHost::~LauncherHost() {
  if (!monitor) return;
  try {
    crt_.Flush();
  } catch (...) {
    // The caller has gone; the monitor keeps the last picture it was given.
  }
  // The screen must stop using the monitor before the member holding it is destroyed.
  crt_.SetSink(terminal_);
}

std::unique_ptr<LauncherHost> AttachLauncherHost(platform::Crt& crt, platform::Machine& machine,
                                                 platform::OutputSink* terminal) {
  auto attached = std::make_unique<LauncherHost>(crt, terminal);
  const char* hostMode = std::getenv("DIALDEX_HOST");
  if (hostMode && std::string_view(hostMode) == "resident") {
    attached->resident = host::InstallResidentHost(machine);
    platform::FarPtr hook = attached->resident->videoHook;
    platform::Machine* m = &machine;
    // Routing holds only while the video interrupt vector still points at the installed hook; the
    // machine is held by plain pointer and must outlive this test.
    crt.SetHostRouting([m, hook] { return m->GetVector(0x10) == hook; });
  }
  const char* monitorFile = std::getenv("DIALDEX_MONITOR");
  if (monitorFile && *monitorFile) {
    attached->monitor = std::make_unique<MonitorSink>(crt, terminal, monitorFile);
    crt.SetSink(attached->monitor.get());
  }
  return attached;
}

}  // namespace dialdex::door
