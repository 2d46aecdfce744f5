// dialdex: the BBS list door. One argument, the data directory prefix.
#include <cstdio>
#include <exception>
#include <string>

#include "door/door.h"
#include "present_host/present_host.h"
#include "platform/terminal/crt.h"
#include "platform/pc/dos_services.h"
#include "platform/pc/halt.h"
#include "platform/pc/machine.h"
#include "platform/terminal/terminal.h"

namespace {

// The last picture reaches the caller on every way out, before the terminal
// is given back.
class FinalFlush {
 public:
  explicit FinalFlush(dialdex::platform::Crt& crt) : crt_(crt) {}
  ~FinalFlush() {
    try {
      crt_.Flush();
    } catch (...) {
      // The caller has gone; there is nobody left to show it to.
    }
  }
  FinalFlush(const FinalFlush&) = delete;
  FinalFlush& operator=(const FinalFlush&) = delete;

 private:
  dialdex::platform::Crt& crt_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace dialdex;
  int exitCode = 0;
  platform::Terminal term(platform::CallerLineFromEnvironment());
  {
    platform::Crt crt(term, &term);
    FinalFlush flush(crt);
    try {
      platform::Machine machine;
      platform::InstallDosServices(machine);
      auto launcherHost = present_host::AttachPresentHost(crt, machine, &term);
      door::Door door(crt, machine, argc > 1 ? argv[1] : "", &term);
      door.Run();
    } catch (const platform::HaltSignal& halt) {
      exitCode = halt.code;
    } catch (const std::exception& e) {
      // Not a way the door ends by design; still leave the terminal sane.
      std::fprintf(stderr, "dialdex: %s\n", e.what());
      exitCode = 1;
    }
  }
  return exitCode;
}
