#pragma once
// The door's whole side of the host: the host steps of the session start, the
// status refresh after each command, and the time limit, all from the
// CallerInfo a HostSource gives.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/caller_session.h"
#include "host/console_link.h"
#include "host/host_options.h"
#include "host/host_source.h"
#include "host/local_clock.h"
#include "platform/terminal/crt.h"

namespace dialdex::host {

// The end of a caller whose time is used up, as the screen shows it: the
// window cleared in white on black, "Time Limit Exceeded!".
void ShowTimeLimitExceeded(platform::Crt& crt);

class HostSession {
 public:
  // Without a source the host's files are read (HostFilesSource, by the host
  // path of the options, which are filled in later: the session keeps the
  // reference). Without a console link no host carries the console.
  HostSession(platform::Crt& crt, const HostOptions& options, HostSource* source = nullptr,
              ConsoleLink* console = nullptr, LocalClock clock = LocalTimeOfDay);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // The host steps of the session start: the caller read, the board name
  // taken, a caller without ANSI refused (Halt(1)).
  void StartSession();
  // Reads the caller again, refuses no-ANSI callers, ends on the time limit,
  // recomputes the access flag and draws the status line on the node's
  // local screen. Nothing without a named caller.
  void RefreshStatus();

  // When the caller's time runs out by the caller as last read; nothing
  // without a named caller.
  std::optional<std::chrono::steady_clock::time_point> TimeLimitDeadline();

  CallerSession& Caller();
  const CallerSession& Caller() const;
  // The board's name as last read, at full stored length.
  std::string BoardName() const;
  // Takes the host out of the console path and back (calls come in pairs).
  void ExchangeConsole();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialdex::host
