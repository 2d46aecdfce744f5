/*
 * Puts the monitor's sink and the limit keeper's key source in front of the crt's own, and takes
 * both out again when the returned object goes.
 */
#include "present_host/present_host.h"


namespace dialdex::present_host {

PresentHost::PresentHost(platform::Crt& crt, platform::OutputSink* terminal)
    : crt_(crt), terminal_(terminal), keys_(crt.Keys()) {}

PresentHost::~PresentHost() {
  // Members are destroyed only after this body, so the crt lets go of the keeper and the monitor
  // while both still exist.
  crt_.SetKeys(keys_);
  if (!monitor) return;
  try {
    crt_.Flush();
  } catch (...) {
    // The caller has gone; the monitor keeps the last picture it was given.
  }
  crt_.SetSink(terminal_);
}

std::unique_ptr<PresentHost> AttachPresentHost(platform::Crt& crt, platform::OutputSink* terminal,
                                               host::ConsoleLink& console, const host::CallerInfo& caller,
                                               const PresentHostSettings& settings) {
  // Made before SetKeys below, so that it remembers the crt's original key source.
  auto attached = std::make_unique<PresentHost>(crt, terminal);
  if (settings.resident) console.CarryConsole(crt);
  if (!settings.monitorFile.empty()) {
    attached->monitor = std::make_unique<MonitorSink>(crt, terminal, settings.monitorFile);
    crt.SetSink(attached->monitor.get());
  }
  if (std::optional<HostLimits> limits = HostLimitsFrom(settings, caller)) {
    attached->keeper = std::make_unique<LimitKeeper>(crt, crt.Keys(), *limits);
    crt.SetKeys(*attached->keeper);
  }
  return attached;
}

}  // namespace dialdex::present_host
