/*
 * Shares one flag with the crt's routing callback, so Exchange changes its answer without
 * registering a new one.
 */
#include "host/console_link.h"

namespace dialdex::host {

void ConsoleLink::CarryConsole(platform::Crt& crt) {
  inPath_ = std::make_shared<bool>(true);
  std::shared_ptr<bool> inPath = inPath_;
  crt.SetHostRouting([inPath] { return *inPath; });
}

void ConsoleLink::Exchange() {
  if (inPath_) *inPath_ = !*inPath_;
}

}  // namespace dialdex::host
