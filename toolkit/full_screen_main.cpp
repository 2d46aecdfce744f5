#include "toolkit/full_screen_main.h"

#include <cstdio>
#include <exception>

#include "platform/pc/dos_services.h"
#include "platform/pc/halt.h"

namespace dialdex::toolkit {

namespace {

// The last picture reaches the caller on every way out, before the terminal
// is given back.
class FinalFlush {
 public:
  explicit FinalFlush(platform::Crt& crt) : crt_(crt) {}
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
  platform::Crt& crt_;
};

}  // namespace

int RunFullScreen(const char* program, const FullScreenProgram& run) {
  int code = 0;
  try {
    platform::Terminal terminal(platform::CallerLineFromEnvironment());
    platform::Crt crt(terminal, &terminal);
    FinalFlush flush(crt);
    try {
      platform::Machine machine;
      platform::InstallDosServices(machine);
      code = run(terminal, crt, machine);
    } catch (const platform::HaltSignal& halt) {
      code = halt.code;
    } catch (const std::exception& e) {
      // Not a way the programs end by design; still leave the terminal sane.
      std::fprintf(stderr, "%s: %s\n", program, e.what());
      code = 1;
    }
  } catch (const platform::HaltSignal& halt) {
    code = halt.code;  // the terminal could not be taken over
  }
  return code;
}

}  // namespace dialdex::toolkit
