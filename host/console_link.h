#pragma once
// Whether a host on this node carries the console to the caller, and taking
// it out of that path for a while. Under such a host the door's writes reach
// the caller only while the host is in the path; the status line (which
// belongs to the node's local screen) and the transfer driver's run (which
// has the line to itself) are done with the host stepped aside.
#include <memory>

#include "platform/terminal/crt.h"

namespace dialdex::host {

class ConsoleLink {
 public:
  // The host carries the console from now on; without this call there is no
  // such host and Exchange does nothing. The link must outlive the crt's use.
  void CarryConsole(platform::Crt& crt);
  bool Carries() const { return inPath_ != nullptr; }
  // Takes the host out of the console path, or puts it back: calls come in
  // pairs, and a second call undoes the first.
  void Exchange();
  // The host is in the path now (false without a host).
  bool InPath() const { return inPath_ && *inPath_; }

 private:
  std::shared_ptr<bool> inPath_;
};

}  // namespace dialdex::host
