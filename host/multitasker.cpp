#include "host/multitasker.h"

#include "platform/pc/dos_services.h"

namespace dialdex::host {

using platform::Registers;

namespace {
bool IsLeapYear(int year) { return year % 4 == 0; }  // the door's clock lives within 1980-2099
}  // namespace

void Multitasker::DetectMultitasker() {
  idleCallWorks = true;
  waitMethod = 0;
  multitasker = MultitaskerKind::none;

  auto desqview = [&] {
    Registers r;
    r.ax = 0x2B01;
    r.cx = 0x4445;
    r.dx = 0x5351;
    machine_.Intr(0x21, r);
    return r.al() != 0xFF;
  };
  auto windowsEnhanced = [&] {
    Registers r;
    r.ax = 0x1600;
    machine_.Intr(0x2F, r);
    return r.al() != 0x00 && r.al() != 0x80;
  };
  auto os2 = [&] {
    Registers r;
    r.ax = 0x3000;
    machine_.Intr(0x21, r);
    return r.al() == 20;
  };
  auto windowsStandard = [&] {
    Registers r;
    r.ax = 0x4680;
    machine_.Intr(0x2F, r);
    return r.ax == 0;
  };
  auto doubleDosStatus = [&] {
    Registers r;
    r.ax = 0xE400;
    machine_.Intr(0x21, r);
    return r.al();
  };

  if (desqview()) {
    multitasker = MultitaskerKind::desqview;
  } else if (windowsEnhanced()) {
    multitasker = MultitaskerKind::windowsEnhanced;
  } else if (os2()) {
    multitasker = MultitaskerKind::os2;
  } else if (windowsStandard()) {
    multitasker = MultitaskerKind::windowsStandard;
  } else if (doubleDosStatus() != 0) {
    multitasker = MultitaskerKind::doubleDos;
  }

  if (multitasker == MultitaskerKind::doubleDos && doubleDosStatus() == 2) {
    Registers r;
    r.ax = 0xEA00;
    machine_.Intr(0x21, r);
  }
}

void Multitasker::ReleaseTimeSlice() {
  Registers r;
  switch (multitasker) {
    case MultitaskerKind::desqview:
      r.ax = 0x1000;
      machine_.Intr(0x15, r);
      break;
    case MultitaskerKind::doubleDos:
      r.ax = 0xEE01;
      machine_.Intr(0x21, r);
      break;
    default:
      if (idleCallWorks) {
        r.ax = 0x1680;
        machine_.Intr(0x2F, r);
        if (r.al() == 0) break;
        idleCallWorks = false;
      }
      {
        Registers idle;
        machine_.Intr(0x28, idle);
      }
      break;
  }
  machine_.EnableInterrupts();
}

void Multitasker::AdvanceDate() {
  Registers r;
  r.ax = 0x2A00;
  machine_.Intr(0x21, r);
  int year = r.cx;
  int month = r.dh();
  int day = r.dl();
  static constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int length = (month == 2 && IsLeapYear(year)) ? 29 : (month >= 1 && month <= 12 ? kMonthLength[month - 1] : 31);
  if (++day > length) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  Registers s;
  s.ax = 0x2B00;
  s.cx = static_cast<std::uint16_t>(year);
  s.set_dh(static_cast<std::uint8_t>(month));
  s.set_dl(static_cast<std::uint8_t>(day));
  machine_.Intr(0x21, s);
}

void Multitasker::WaitTicks(int n) {
  if (beforeWait) beforeWait();
  switch (waitMethod) {
    case 0: WaitBiosTimeOfDay(n); break;
    case 1: WaitDosClock(n); break;
    case 2: WaitTickCount(n); break;
    default: break;  // no clock: lock and I/O retries follow each other at once
  }
}

// One reading of the BIOS time of day. A reading that reports midnight has
// taken the flag DOS needs to change its date, so the date is moved on here.
std::uint32_t Multitasker::ReadTimeOfDay() {
  Registers r;
  r.ax = 0x0000;
  machine_.Intr(0x1A, r);
  if (r.al() != 0) AdvanceDate();
  return (static_cast<std::uint32_t>(r.cx) << 16) | r.dx;
}

namespace {
// Ticks from one reading of a midnight-restarting count to the next. When the
// count went down it restarted at midnight: the ticks left in the old day
// plus the ticks of the new one (at least one, so a wait cannot stall).
std::int64_t TicksBetween(std::uint32_t previous, std::uint32_t current) {
  if (current >= previous) return static_cast<std::int64_t>(current) - previous;
  std::int64_t rest = previous < platform::kTicksPerDay ? platform::kTicksPerDay - previous : 0;
  std::int64_t ticks = rest + current;
  return ticks > 0 ? ticks : 1;
}
}  // namespace

// Method 0. The whole count is used, not only its low word, so that the
// restart at midnight can be told from a wrap of the low word: both count as
// the ticks that really passed.
void Multitasker::WaitBiosTimeOfDay(int n) {
  std::uint32_t first = ReadTimeOfDay();
  std::uint32_t previous = first;
  while (previous == first) {  // wait for the start of a fresh tick
    ReleaseTimeSlice();
    previous = ReadTimeOfDay();
  }
  std::int64_t left = n;
  while (left > 0) {
    ReleaseTimeSlice();
    std::uint32_t current = ReadTimeOfDay();
    left -= TicksBetween(previous, current);
    previous = current;
  }
}

void Multitasker::WaitDosClock(int n) {
  auto hundredths = [&] {
    Registers r;
    r.ax = 0x2C00;
    machine_.Intr(0x21, r);
    return static_cast<int>(r.dl());
  };
  int left = n * 5 + n / 2;
  int first = hundredths();
  int previous = first;
  while (previous == first) {
    ReleaseTimeSlice();
    previous = hundredths();
  }
  while (left > 0) {
    ReleaseTimeSlice();
    int current = hundredths();
    left -= current >= previous ? current - previous : (100 - previous) + current;
    previous = current;
  }
}

// Method 2. The count in memory restarts at 0 at midnight; the ticks of the
// old day are then added to an offset so the comparison with base + n goes on
// in one time line and the wait still lasts about n ticks.
void Multitasker::WaitTickCount(int n) {
  auto count = [&] { return machine_.PeekDword(platform::kBiosTickCount); };
  std::uint32_t first = count();
  std::uint32_t previous = first;
  while (previous == first) {
    ReleaseTimeSlice();
    previous = count();
  }
  std::int64_t offset = 0;
  const std::int64_t target = static_cast<std::int64_t>(previous) + n;
  for (;;) {
    ReleaseTimeSlice();
    std::uint32_t current = count();
    if (current < previous) offset += previous < platform::kTicksPerDay ? platform::kTicksPerDay : previous;
    previous = current;
    if (offset + current >= target) break;
  }
}

}  // namespace dialdex::host
