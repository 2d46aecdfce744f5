#pragma once
// The host's own files as the source of the caller: CONFIG.SL2 (found through
// the host path or SLBBS), this node's record of NODES.SL2 and the caller's
// record of USER.SL2, read under the header lock with the shared-file
// retries. The files are opened and closed within each Read.
#include <array>
#include <cstdint>

#include "host/host_config.h"
#include "host/host_options.h"
#include "host/host_source.h"
#include "host/retry_wait.h"
#include "host/shared_file.h"
#include "platform/terminal/crt.h"

namespace dialdex::host {

class HostFilesSource : public HostSource {
 public:
  // The options are filled in later (after the door has read its
  // configuration); the source keeps the reference. The crt shows the host
  // layer's reports and is flushed before each retry wait.
  HostFilesSource(platform::Crt& crt, const HostOptions& options, RetryWait::Sleep sleep = {});
  ~HostFilesSource() override;  // the exit step: no lock on the user file outlives the door
  HostFilesSource(const HostFilesSource&) = delete;
  HostFilesSource& operator=(const HostFilesSource&) = delete;

  // No CONFIG.SL2: not named. At a refresh, CONFIG.SL2 gets back the bytes
  // it held at this opening (not for a caller without ANSI, who is refused).
  CallerInfo Read(HostRead purpose) override;

  // For tests: the shared-file layer, to play another node on it.
  SharedAccess& Shared() { return shared_; }

 private:
  void OpenUserFile();
  void ReadCallerRecord();
  CallerInfo Caller() const;

  platform::Crt& crt_;
  const HostOptions& options_;
  RetryWait wait_;
  SharedAccess shared_;
  HostConfig hostConfig_;
  SharedFile userFile_;
  std::array<std::uint8_t, 256> userRecord_{};
};

}  // namespace dialdex::host
