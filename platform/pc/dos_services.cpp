#include "platform/pc/dos_services.h"

#include <chrono>
#include <ctime>
#include <memory>

#include "platform/pc/dos_file.h"

namespace dialdex::platform {

namespace {

constexpr std::uint16_t kServiceSegment = 0xF000;

struct LocalNow {
  std::chrono::sys_days day;  // the local calendar day
  int hour, minute, second, hundredths;
  double secondsSinceMidnight;
};

LocalNow ReadLocalClock(const WallClock& clock) {
  using namespace std::chrono;
  auto now = clock();
  std::time_t t = system_clock::to_time_t(now);
  auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
  if (micros < 0) micros += 1000000;
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalNow n;
  n.day = sys_days{year{tm.tm_year + 1900} / month{static_cast<unsigned>(tm.tm_mon + 1)} /
                   day{static_cast<unsigned>(tm.tm_mday)}};
  n.hour = tm.tm_hour;
  n.minute = tm.tm_min;
  n.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  n.hundredths = static_cast<int>(micros / 10000);
  n.secondsSinceMidnight = n.hour * 3600.0 + n.minute * 60.0 + n.second + static_cast<double>(micros) / 1e6;
  return n;
}

// The PIT runs at 1193180 Hz and the BIOS counts every 65536th pulse.
std::uint32_t TicksSinceMidnight(const LocalNow& n) {
  auto ticks = static_cast<std::uint32_t>(n.secondsSinceMidnight * 1193180.0 / 65536.0);
  return ticks >= kTicksPerDay ? kTicksPerDay - 1 : ticks;
}

// What DOS and the BIOS remember between calls.
struct ClockState {
  WallClock clock;
  // Days the DOS date stands away from the real date: moved by set-date, and
  // back by one whenever a program takes the midnight flag from the BIOS
  // before DOS sees it (as on a PC, where DOS then misses the date change
  // unless the program advances the date itself).
  int dayOffset = 0;
  std::chrono::sys_days lastTickRead{};  // day of the last reading of the tick count
};

void Int1A(ClockState& s, Registers& r) {
  if (r.ah() != 0x00) return;
  LocalNow n = ReadLocalClock(s.clock);
  std::uint32_t ticks = TicksSinceMidnight(n);
  r.cx = static_cast<std::uint16_t>(ticks >> 16);
  r.dx = static_cast<std::uint16_t>(ticks & 0xFFFF);
  bool midnight = n.day > s.lastTickRead;
  s.lastTickRead = n.day;
  if (midnight) --s.dayOffset;
  r.set_al(midnight ? 1 : 0);
}

void Int21(Machine& m, ClockState& s, Registers& r) {
  using namespace std::chrono;
  switch (r.ah()) {
    case 0x2A: {  // get date
      LocalNow n = ReadLocalClock(s.clock);
      s.lastTickRead = n.day;  // DOS reads the tick count and takes the flag itself
      sys_days d = n.day + days{s.dayOffset};
      year_month_day ymd{d};
      r.cx = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
      r.set_dh(static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month())));
      r.set_dl(static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day())));
      r.set_al(static_cast<std::uint8_t>(weekday{d}.c_encoding()));
      return;
    }
    case 0x2B: {  // set date: moves our offset, never the system clock
      int y = r.cx;
      year_month_day ymd{year{y}, month{r.dh()}, day{r.dl()}};
      if (y < 1980 || y > 2099 || !ymd.ok()) {
        r.set_al(0xFF);
        return;
      }
      LocalNow n = ReadLocalClock(s.clock);
      s.lastTickRead = n.day;
      s.dayOffset = static_cast<int>((sys_days{ymd} - n.day).count());
      r.set_al(0);
      return;
    }
    case 0x2C: {  // get time
      LocalNow n = ReadLocalClock(s.clock);
      s.lastTickRead = n.day;
      r.set_ch(static_cast<std::uint8_t>(n.hour));
      r.set_cl(static_cast<std::uint8_t>(n.minute));
      r.set_dh(static_cast<std::uint8_t>(n.second));
      r.set_dl(static_cast<std::uint8_t>(n.hundredths));
      return;
    }
    case 0x30:  // version 7.0
      r.ax = 0x0007;
      r.bx = 0;
      r.cx = 0;
      return;
    case 0x25:
      m.SetVector(r.al(), FarPtr{r.dx, r.ds});
      return;
    case 0x35: {
      FarPtr p = m.GetVector(r.al());
      r.es = p.segment;
      r.bx = p.offset;
      return;
    }
    case 0x5C: {
      if (r.al() > 1) {
        r.ax = dos_error::kInvalidFunction;
        r.set_carry(true);
        return;
      }
      auto offset = (static_cast<std::uint32_t>(r.cx) << 16) | r.dx;
      auto length = (static_cast<std::uint32_t>(r.si) << 16) | r.di;
      int e = LockRegion(static_cast<std::int16_t>(r.bx), r.al() == 0, offset, length);
      r.set_carry(e != 0);
      if (e != 0) r.ax = static_cast<std::uint16_t>(e);
      return;
    }
    default:
      return;  // no answer (DoubleDOS, DESQview and others are not here)
  }
}

void Int10(Registers& r) {
  // A colour text screen without snow: we answer as a VGA, so nothing waits
  // for a retrace that our screen model does not have.
  if (r.ah() == 0x0F) {
    r.ax = 0x5003;  // 80 columns, mode 3
    r.set_bh(0);
  } else if (r.ax == 0x1C00) {
    r.set_al(0x1C);
  } else if (r.ah() == 0x12 && r.bl() == 0x32) {
    r.set_al(0x12);
  } else if (r.ax == 0x1A00) {
    r.set_al(0x1A);
    r.bx = 0x0008;
  }
}

void Int28() {
  // Idle: give the processor away for a moment, so waits cost almost nothing.
  timespec ts{0, 10'000'000};
  nanosleep(&ts, nullptr);
}

}  // namespace

FarPtr DosServiceAddress(std::uint8_t n) {
  return FarPtr{static_cast<std::uint16_t>(0x1000 + n * 0x10), kServiceSegment};
}

void CallHandlerAt(Machine& machine, FarPtr at, std::uint8_t n, Registers& regs) {
  FarPtr saved = machine.GetVector(n);
  machine.SetVector(n, at);
  machine.Intr(n, regs);
  machine.SetVector(n, saved);
}

void InstallDosServices(Machine& machine, WallClock clock) {
  auto state = std::make_shared<ClockState>();
  state->clock = clock ? std::move(clock) : WallClock([] { return std::chrono::system_clock::now(); });
  state->lastTickRead = ReadLocalClock(state->clock).day;
  auto install = [&machine](std::uint8_t n, Machine::Handler h) {
    machine.SetHandler(DosServiceAddress(n), std::move(h));
    machine.SetVector(n, DosServiceAddress(n));
  };
  Machine* m = &machine;
  install(0x10, [](Registers& r) { Int10(r); });
  install(0x15, [](Registers&) {});  // AX=1000h and the rest: nothing to do
  install(0x1A, [state](Registers& r) { Int1A(*state, r); });
  install(0x21, [m, state](Registers& r) { Int21(*m, *state, r); });
  install(0x28, [](Registers&) { Int28(); });
  // No multitasker: 1680h keeps AL = 80h (refused), 1600h and 4680h stay unanswered.
  install(0x2F, [](Registers&) {});
  machine.MapDword(kBiosTickCount, [state] { return TicksSinceMidnight(ReadLocalClock(state->clock)); });
}

}  // namespace dialdex::platform
