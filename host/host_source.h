#pragma once
// Where the door's CallerInfo comes from. A source reads the caller afresh at
// each call, so a host that changes its data between two commands is seen at
// the next refresh. The sources: the host's own files (host_files_source.h),
// a launcher's DOOR32.SYS (door32_source.h), and none (below).
#include "host/caller_info.h"

namespace dialdex::host {

enum class HostRead {
  sessionStart,  // once, before the first page
  refresh,       // after each command: a host that keeps its files gets them back
};

class HostSource {
 public:
  virtual ~HostSource() = default;
  // The caller as the host knows them now; not `named` when there is no host.
  // A host whose data cannot be used ends the program (exit code 2).
  virtual CallerInfo Read(HostRead purpose) = 0;
};

// A door without a host: no name, no status line, no limit.
class NoHostSource : public HostSource {
 public:
  CallerInfo Read(HostRead) override { return CallerInfo{}; }
};

}  // namespace dialdex::host
