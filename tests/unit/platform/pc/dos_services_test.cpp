/*
 * Sends DOS, BIOS and multiplex interrupts to a simulated machine and checks the registers,
 * vectors and memory that result. A test loads a function number and arguments into Registers, and
 * the handlers put in by InstallDosServices answer, so that installation comes before any call.
 * The fixture's tests use the default clock. The midnight test passes in a clock of its own, so a
 * wait can cross into a new year without real time passing.
 */
#include "platform/pc/dos_services.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "host/multitasker.h"
#include "platform/pc/dos_file.h"
#include "support/fake_interrupts.h"
#include "support/temp_dir.h"

using namespace dialdex::test_support;
using dialdex::platform::InstallDosServices;
using dialdex::platform::kBiosTickCount;
using dialdex::platform::kTicksPerDay;

namespace {
struct DosFixture : ::testing::Test {
  DosFixture() { InstallDosServices(machine); }
  // Works on a copy of the registers and returns it, so a caller's set keeps its values and can be
  // sent again with one field changed.
  Registers Call(std::uint8_t n, Registers r) {
    machine.Intr(n, r);
    return r;
  }
  Registers Date() {
    Registers r;
    r.ax = 0x2A00;
    return Call(0x21, r);
  }
  Machine machine;
};
}  // namespace

TEST_F(DosFixture, SetDateMovesOnlyTheProgramsDate) {
  Registers today = Date();
  Registers set;
  set.ax = 0x2B00;
  set.cx = 2024;
  // DH is the month and DL the day: 0x02 is February and 0x1D is 29.
  set.dx = 0x021D;  // 29 February
  EXPECT_EQ(Call(0x21, set).al(), 0);
  Registers d = Date();
  EXPECT_EQ(d.cx, 2024);
  EXPECT_EQ(d.dh(), 2);
  EXPECT_EQ(d.dl(), 29);
  // A fresh machine still has the real date.
  Machine other;
  InstallDosServices(other);
  Registers r;
  r.ax = 0x2A00;
  other.Intr(0x21, r);
  EXPECT_EQ(r.cx, today.cx);

  set.cx = 2023;  // no 29 February in 2023
  EXPECT_EQ(Call(0x21, set).al(), 0xFF);
  set.ax = 0x2B01;  // the DESQview test: an invalid date, refused
  // Read as a date, CX is year 17477 and DX is month 83, day 81, so the range check has to refuse
  // it. The last line shows that neither refusal moved the date already set.
  set.cx = 0x4445;
  set.dx = 0x5351;
  EXPECT_EQ(Call(0x21, set).al(), 0xFF);
  EXPECT_EQ(Date().cx, 2024);
}

TEST_F(DosFixture, ClockVersionVectorsAndVideo) {
  Registers t;
  t.ax = 0x2C00;
  t = Call(0x21, t);
  EXPECT_LT(t.ch(), 24);
  EXPECT_LT(t.cl(), 60);
  EXPECT_LT(t.dl(), 100);

  Registers v;
  v.ax = 0x3000;
  EXPECT_EQ(Call(0x21, v).al(), 7);

  Registers set;
  // AL carries the vector number, 0x79, and DS:DX the address. FarPtr takes the offset first, and
  // function 35 hands the same pair back in ES:BX.
  set.ax = 0x2579;
  set.ds = 0x1234;
  set.dx = 0x5678;
  Call(0x21, set);
  EXPECT_EQ(machine.GetVector(0x79), (FarPtr{0x5678, 0x1234}));
  Registers get;
  get.ax = 0x3579;
  get = Call(0x21, get);
  EXPECT_EQ(get.es, 0x1234);
  EXPECT_EQ(get.bx, 0x5678);

  Registers mode;
  mode.ax = 0x0F00;
  EXPECT_EQ(Call(0x10, mode).al(), 3);
  Registers idle;
  idle.ax = 0x1680;
  EXPECT_EQ(Call(0x2F, idle).al(), 0x80);  // no multitasker takes the idle call
}

TEST_F(DosFixture, TickCountInMemoryAgreesWithTheTimeOfDayService) {
  Registers r;
  r.ax = 0;
  r = Call(0x1A, r);
  std::uint32_t service = (static_cast<std::uint32_t>(r.cx) << 16) | r.dx;
  std::uint32_t memory = machine.PeekDword(kBiosTickCount);
  EXPECT_LT(service, kTicksPerDay);
  // The subtraction is unsigned and memory is read second, so up to two ticks may pass in between.
  // A memory count behind the service's would wrap to a huge value and fail.
  EXPECT_LE(memory - service, 2u);
  EXPECT_EQ(r.al(), 0);  // no midnight since start-up (unless this runs across one)
}

TEST_F(DosFixture, RegionLockThroughFunction5C) {
  TempDir dir;
  std::ofstream(dir / "F") << std::string(100, 'x');
  // Two separate opens of one file, so that a lock held through one handle can be refused to the
  // other within a single process.
  dialdex::platform::DosFile a, b;
  ASSERT_EQ(a.Open(dir / "F"), 0);
  ASSERT_EQ(b.Open(dir / "F"), 0);
  auto lock = [&](int fd, std::uint8_t op) {
    Registers r;
    // AL chooses the operation, 0 to lock and 1 to unlock. CX:DX is the offset and SI:DI the
    // length, so each call covers the first 12 bytes.
    r.ax = static_cast<std::uint16_t>(0x5C00 | op);
    r.bx = static_cast<std::uint16_t>(fd);
    r.cx = 0;
    r.dx = 0;
    r.si = 0;
    r.di = 12;
    return Call(0x21, r);
  };
  EXPECT_FALSE(lock(a.Fd(), 0).carry());
  Registers refused = lock(b.Fd(), 0);
  EXPECT_TRUE(refused.carry());
  // 33 is the DOS lock violation. Further down, the unknown operation 7 gives 1, invalid function.
  EXPECT_EQ(refused.ax, 33);
  EXPECT_FALSE(lock(a.Fd(), 1).carry());
  EXPECT_FALSE(lock(b.Fd(), 0).carry());
  Registers bad = lock(a.Fd(), 7);
  EXPECT_TRUE(bad.carry());
  EXPECT_EQ(bad.ax, 1);
}

namespace {
std::chrono::system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // Lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}
}  // namespace

// A wait that runs across midnight on our own DOS: it lasts its nine ticks,
// the door's reading takes the midnight flag once, and the date it moves on
// is the date of the new day (not one day further).
TEST(DosMidnight, WaitAcrossMidnightKeepsTheDateRight) {
  auto now = LocalTime(2023, 12, 31, 23, 59, 59);
  Machine machine;
  InstallDosServices(machine, [&] { return now; });
  FakeInterrupts fakes{machine};
  // Simulated time moves nowhere else in this test, so a wait that stopped issuing interrupt 28h
  // would never end.
  fakes.Answer(0x28, [&](Registers&) {  // every time slice given away: 20 ms pass
    now += std::chrono::milliseconds(20);
    return true;
  });
  int flags = 0;
  fakes.Answer(0x1A, [&](Registers& r) {
    // Hands the call on to the built-in service, then adds up AL, the midnight flag, over all the
    // reads. A total of 1 means it was reported once and cleared.
    dialdex::platform::CallHandlerAt(machine, dialdex::platform::DosServiceAddress(0x1A), 0x1A, r);
    flags += r.al();
    return true;
  });
  dialdex::host::Multitasker mt{machine};
  mt.DetectMultitasker();
  auto start = now;
  // Nine ticks last about 0.49 s, so four waits take about 1.98 s and midnight, one second after
  // the start, falls among them. The upper bound allows one extra tick per wait plus 0.1 s, about
  // 2.3 s.
  for (int i = 0; i < 4; ++i) mt.WaitTicks(9);
  auto waited = std::chrono::duration<double>(now - start).count();
  EXPECT_EQ(flags, 1);
  EXPECT_GE(waited, 4 * 9 / 18.21);
  EXPECT_LT(waited, 4 * 10 / 18.2 + 0.1);
  Registers d;
  d.ax = 0x2A00;
  machine.Intr(0x21, d);
  EXPECT_EQ(d.cx, 2024);
  EXPECT_EQ(d.dh(), 1);
  EXPECT_EQ(d.dl(), 1);
}
