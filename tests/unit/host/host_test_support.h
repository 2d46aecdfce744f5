#pragma once
// Test doubles for the host layer: fake interrupt handlers that record what
// the door asked, a fake clock, screen text and environment helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc/dos_services.h"
#include "platform/pc/machine.h"
#include "platform/terminal/crt.h"
#include "support/scoped_cwd.h"
#include "support/temp_dir.h"

namespace dialdex::host::testing {

using platform::FarPtr;
using platform::Machine;
using platform::Registers;

// One interrupt answered by a fake: every call is recorded as (n, AX); the
// answer function returns true when it answered, else the call goes on to
// our own DOS services.
struct Call {
  std::uint8_t n;
  std::uint16_t ax;
};

class FakeInterrupts {
 public:
  using AnswerFn = std::function<bool(Registers&)>;
  explicit FakeInterrupts(Machine& m) : machine_(m) {}

  void Answer(std::uint8_t n, AnswerFn answer) {
    answers_[n] = std::move(answer);
    FarPtr at{static_cast<std::uint16_t>(0x0100 + n * 0x10), 0x6000};
    machine_.SetHandler(at, [this, n](Registers& r) {
      calls.push_back(Call{n, r.ax});
      auto it = answers_.find(n);
      if (it != answers_.end() && it->second && it->second(r)) return;
      platform::CallHandlerAt(machine_, platform::DosServiceAddress(n), n, r);
    });
    machine_.SetVector(n, at);
  }
  // Record only.
  void Watch(std::uint8_t n) { Answer(n, nullptr); }

  int Count(std::uint8_t n, std::optional<std::uint16_t> ax = std::nullopt) const {
    int c = 0;
    for (const Call& call : calls)
      if (call.n == n && (!ax || call.ax == *ax)) ++c;
    return c;
  }
  int CountAh(std::uint8_t n, std::uint8_t ah) const {
    int c = 0;
    for (const Call& call : calls)
      if (call.n == n && (call.ax >> 8) == ah) ++c;
    return c;
  }

  std::vector<Call> calls;

 private:
  Machine& machine_;
  std::map<std::uint8_t, AnswerFn> answers_;
};

// A BIOS tick count that moves on by one at every reading (INT 1Ah).
struct FakeTicks {
  std::uint32_t count = 1000;
  int reads = 0;
  std::optional<int> midnightAtRead;  // this reading restarts at 0 with the flag set
  bool Answer(Registers& r) {
    if (r.ah() != 0) return false;
    ++reads;
    bool midnight = midnightAtRead && reads == *midnightAtRead;
    count = midnight ? 0 : count + 1;
    r.cx = static_cast<std::uint16_t>(count >> 16);
    r.dx = static_cast<std::uint16_t>(count & 0xFFFF);
    r.set_al(midnight ? 1 : 0);
    return true;
  }
};

using test_support::ScopedCwd;
using test_support::TempDir;

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string ScreenRow(const platform::ScreenGrid& grid, int row, int from = 1, int to = 80) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(grid.At(c, row).ch);
  return s;
}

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
