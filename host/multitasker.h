#pragma once
// Which multitasker the door runs under, giving time slices back to it, and
// the one wait primitive of the host layer.
#include <cstdint>
#include <functional>

#include "platform/pc/machine.h"

namespace dialdex::host {

enum class MultitaskerKind : std::uint8_t { none = 0, doubleDos = 1, desqview = 2, windowsStandard = 3, windowsEnhanced = 4, os2 = 5 };

class Multitasker {
 public:
  explicit Multitasker(platform::Machine& machine) : machine_(machine) {}

  // Start-up: finds the multitasker; the clock method for waits becomes 0.
  void DetectMultitasker();
  // Gives up the rest of the time slice, in the way the multitasker takes it.
  void ReleaseTimeSlice();
  // Waits at least n timer ticks by the clock `waitMethod` names (0 BIOS
  // time of day, 1 DOS clock, 2 BIOS tick count in memory; any other value
  // does not wait), releasing time slices all the while. `beforeWait` runs
  // first (the console sends its picture, so a lock retry does not freeze it).
  void WaitTicks(int n);
  // Moves the DOS date on by one day.
  void AdvanceDate();

  MultitaskerKind multitasker = MultitaskerKind::none;
  bool idleCallWorks = true;
  std::uint8_t waitMethod = 0;
  std::function<void()> beforeWait;

 private:
  void WaitBiosTimeOfDay(int n);
  void WaitDosClock(int n);
  void WaitTickCount(int n);
  std::uint32_t ReadTimeOfDay();

  platform::Machine& machine_;
};

}  // namespace dialdex::host
