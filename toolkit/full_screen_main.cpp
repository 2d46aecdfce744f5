#include "toolkit/full_screen_main.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"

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

// A run-time error's line goes out over a screen that is up to date, so the
// last repaint cannot wipe it; and no later than the crt lives.
class RunErrorOverScreen {
 public:
  explicit RunErrorOverScreen(platform::Crt& crt) {
    platform::SetRunErrorPrelude([&crt] {
      try {
        crt.Flush();
      } catch (...) {
        // The caller has gone; the line still goes to stderr.
      }
    });
  }
  ~RunErrorOverScreen() { platform::SetRunErrorPrelude(nullptr); }
  RunErrorOverScreen(const RunErrorOverScreen&) = delete;
  RunErrorOverScreen& operator=(const RunErrorOverScreen&) = delete;
};

}  // namespace

int RunFullScreen(const char* program, const platform::TerminalSettings& settings, const FullScreenProgram& run) {
  int code = 0;
  try {
    platform::Terminal terminal(platform::CallerLineFrom(settings), settings);
    platform::Crt crt(terminal, &terminal);
    FinalFlush flush(crt);
    RunErrorOverScreen runErrors(crt);
    try {
      code = run(terminal, crt);
    } catch (const platform::HaltSignal& halt) {
      code = halt.code;
    } catch (const std::exception& e) {
      // Not a way the programs end by design; still leave the terminal sane.
      std::fprintf(stderr, "%s: %s\n", program, e.what());
      platform::LogEvent(std::string("error: ") + e.what());
      code = 1;
    }
  } catch (const platform::HaltSignal& halt) {
    code = halt.code;  // the terminal could not be taken over
  }
  return code;
}

}  // namespace dialdex::toolkit
