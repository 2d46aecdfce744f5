#pragma once
// Our own DOS and BIOS services for the emulated machine: clock and date,
// version, vectors, region locks, video mode, and the idle calls. No
// multitasker and no host answers here; tests and the host stand-in install
// their own handlers over these.
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/pc/machine.h"

namespace dialdex::platform {

// Sets the vectors of 10h, 15h, 1Ah, 21h, 28h and 2Fh to handlers of ours and
// maps the BIOS tick count at 0040:006C to the real clock. 16h is left to the
// console. Cheap: no file or terminal is touched.
// The clock is the system clock read as local time; tests may give their own.
using WallClock = std::function<std::chrono::system_clock::time_point()>;
void InstallDosServices(Machine& machine, WallClock clock = {});

// Where InstallDosServices put the handler of interrupt n (so a fake can pass
// calls it does not answer on to ours).
FarPtr DosServiceAddress(std::uint8_t n);

// Runs the code at `at` as interrupt n would, whatever vector n holds now.
void CallHandlerAt(Machine& machine, FarPtr at, std::uint8_t n, Registers& regs);

// BIOS timer ticks in a day (the count restarts at 0 at midnight).
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

}  // namespace dialdex::platform
