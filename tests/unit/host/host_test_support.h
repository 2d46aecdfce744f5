#pragma once
// What the host layer's tests share: the interrupt doubles and temporary
// directories under their short names, screen text and environment helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/pc/dos_services.h"
#include "platform/pc/machine.h"
#include "platform/terminal/crt.h"
#include "support/fake_interrupts.h"
#include "support/scoped_cwd.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace dialdex::host::testing {

using platform::FarPtr;
using platform::Machine;
using platform::Registers;
using test_support::Call;
using test_support::FakeInterrupts;
using test_support::FakeTicks;
using test_support::ScopedCwd;
using test_support::TempDir;

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using test_support::ScreenRow;

inline std::string ScreenText(const platform::ScreenGrid& grid) {
  std::string s;
  for (int r = 1; r <= 25; ++r) s += ScreenRow(grid, r) + "\n";
  return s;
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace dialdex::host::testing
