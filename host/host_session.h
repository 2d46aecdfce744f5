#pragma once
// The door's whole side of the host: module start-up (multitasker, shared file
// access, host configuration, host console link, caller record, in that
// order), the host steps of the session start, and the status refresh.
#include <memory>
#include <string>

#include "host/caller_session.h"
#include "host/host_options.h"
#include "platform/terminal/crt.h"
#include "platform/pc/machine.h"

namespace dialdex::host {

// The end of a caller whose time is used up, as the screen shows it: the
// window cleared in white on black, "Time Limit Exceeded!".
void ShowTimeLimitExceeded(platform::Crt& crt);

class HostSession {
 public:
  // Runs the module start-ups. The options are filled in later (after the
  // door has read its configuration); the session keeps the reference.
  HostSession(platform::Crt& crt, platform::Machine& machine, const HostOptions& options);
  ~HostSession();  // the caller-record exit step: closes the user file if open
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Steps 3 to 5 of the session start: host directory, host files, caller's
  // record, board name, ANSI refusal (Halt(1)), files closed again.
  void StartSession();
  // Re-reads the host's data, refuses no-ANSI callers, ends on the time limit,
  // recomputes the access flag, draws the status line, writes CONFIG.SL2 back.
  void RefreshStatus();

  CallerSession& Caller();
  const CallerSession& Caller() const;
  // The board's name in CONFIG.SL2 as last read, at full stored length.
  std::string BoardName() const;
  // Takes the host out of the console path and back (calls come in pairs).
  void ExchangeConsoleVectors();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialdex::host
