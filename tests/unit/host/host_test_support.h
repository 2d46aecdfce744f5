#pragma once
// What the host layer's tests share: temporary directories, the screen and
// keys and the program's end under their short names, screen text and
// environment helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/pc/halt.h"
#include "platform/terminal/crt.h"
#include "support/exit_code.h"
#include "support/scoped_cwd.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/program_settings.h"
#include "support/scripted_keys.h"

namespace dialdex::host::testing {

using platform::Crt;
using platform::CrtOptions;
using platform::HaltSignal;
using test_support::ExitCodeOf;
using test_support::ScopedCwd;
using test_support::ScriptedKeys;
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
    test_support::ReloadPcSettings();
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
    test_support::ReloadPcSettings();
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace dialdex::host::testing
