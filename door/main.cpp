// dialdex: the BBS list door. One argument, the data directory prefix.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "door/door.h"
#include "present_host/present_host.h"
#include "platform/terminal/crt.h"
#include "platform/pc/dos_services.h"
#include "platform/pc/halt.h"
#include "platform/pc/machine.h"
#include "platform/pc/sysop_log.h"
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

// A run-time error's line goes out over a screen that is up to date, so the
// last repaint cannot wipe it; and no later than the crt lives.
class RunErrorOverScreen {
 public:
  explicit RunErrorOverScreen(dialdex::platform::Crt& crt) {
    dialdex::platform::SetRunErrorPrelude([&crt] {
      try {
        crt.Flush();
      } catch (...) {
        // The caller has gone; the line still goes to stderr.
      }
    });
  }
  ~RunErrorOverScreen() { dialdex::platform::SetRunErrorPrelude(nullptr); }
  RunErrorOverScreen(const RunErrorOverScreen&) = delete;
  RunErrorOverScreen& operator=(const RunErrorOverScreen&) = delete;
};

std::string SessionEndEvent(int exitCode, std::chrono::steady_clock::time_point started) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started);
  return "session end: exit code " + std::to_string(exitCode) + ", " + std::to_string(minutes.count()) +
         (minutes.count() == 1 ? " minute" : " minutes") + " used";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dialdex;
  const auto started = std::chrono::steady_clock::now();
  int exitCode = 0;
  platform::Terminal term;
  {
    platform::Crt crt(term, &term);
    FinalFlush flush(crt);
    RunErrorOverScreen runErrors(crt);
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
      platform::LogEvent(std::string("error: ") + e.what());
      exitCode = 1;
    }
  }
  // Every way out passes here: the door is what the launcher became.
  platform::LogEvent(SessionEndEvent(exitCode, started));
  return exitCode;
}
