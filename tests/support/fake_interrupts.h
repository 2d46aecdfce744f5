#pragma once
// Interrupt doubles: handlers that answer a few services and record every
// call, passing the rest on to our own DOS services, and a BIOS clock that
// moves on at every reading.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/pc/dos_services.h"
#include "platform/pc/machine.h"

namespace dialdex::test_support {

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

}  // namespace dialdex::test_support
