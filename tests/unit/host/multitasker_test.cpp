/*
 * Drives the multitasker detection, the time-slice release and the tick waits against scripted
 * interrupts, so that which calls are made, and how many, can be checked exactly. A test installs
 * its answers on a machine, runs DetectMultitasker, then waits or releases slices and reads the
 * log of calls. Fake clocks move only when they are read or when a slice is given away, which
 * makes the expected counts exact, also across midnight. The last test uses no fakes and measures
 * real time and processor use.
 */
#include "host/multitasker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

#include "host_test_support.h"

using namespace dialdex::host;
using namespace dialdex::host::testing;
using dialdex::platform::InstallDosServices;

namespace {

// The machine has to stay the first member, because the fakes and the multitasker are built on a
// reference to it. Tests that loop over cases build their own set instead, so no detected state or
// logged call carries over from one case to the next.
struct MultitaskerFixture : ::testing::Test {
  MultitaskerFixture() { InstallDosServices(machine); }
  Machine machine;
  FakeInterrupts fakes{machine};
  Multitasker mt{machine};
};

// Which environments answer, as the calls of the detection see them.
struct Environment {
  bool desqview = false, windowsEnhanced = false, os2 = false, windowsStandard = false;
  std::uint8_t doubleDos = 0;  // AL of the E4h status call
};

// Returning true claims a call and false declines it. Declined calls are logged as well, with AX
// as it was on entry: the log still shows 2B01h after AL has been overwritten here.
void InstallEnvironment(FakeInterrupts& fakes, const Environment& env) {
  fakes.Answer(0x21, [env](Registers& r) {
    if (r.ax == 0x2B01 && r.cx == 0x4445 && r.dx == 0x5351) {
      // Function 2Bh sets the date, and FFh is DOS's reply to an invalid one, so any other AL
      // means that something else answered.
      r.set_al(env.desqview ? 0x02 : 0xFF);
      return true;
    }
    if (r.ah() == 0x30 && env.os2) {
      // The major version is in AL and the minor in AH, so 0014h reads as 20.0.
      r.ax = 0x0014;  // 20.0
      return true;
    }
    if (r.ah() == 0xE4) {
      r.set_al(env.doubleDos);
      return true;
    }
    // Claims the remaining DoubleDOS calls without changing a register; other functions are
    // declined.
    return r.ah() == 0xEA || r.ax == 0xEE01;
  });
  fakes.Answer(0x2F, [env](Registers& r) {
    if (r.ax == 0x1600 && env.windowsEnhanced) {
      r.ax = 0x0303;
      return true;
    }
    if (r.ax == 0x4680 && env.windowsStandard) {
      r.ax = 0;
      return true;
    }
    return false;
  });
}

}  // namespace

// Each row also switches on the environments that come later in the search, so a wrong order would
// show up as a wrong kind or a wrong count. With nothing present all five questions are asked;
// DoubleDOS makes six calls because its status is read twice.
TEST_F(MultitaskerFixture, DetectionOrderFirstAnswerWins) {
  struct Case {
    Environment env;
    MultitaskerKind kind;
    int calls;  // detection calls made before the search stopped
  };
  const Case cases[] = {
      {{}, MultitaskerKind::none, 5},
      {{true, true, true, true, 1}, MultitaskerKind::desqview, 1},
      {{false, true, true, true, 1}, MultitaskerKind::windowsEnhanced, 2},
      {{false, false, true, true, 1}, MultitaskerKind::os2, 3},
      {{false, false, false, true, 1}, MultitaskerKind::windowsStandard, 4},
      {{false, false, false, false, 1}, MultitaskerKind::doubleDos, 6},  // and the status asked again
  };
  for (const Case& c : cases) {
    Machine m;
    InstallDosServices(m);
    FakeInterrupts f{m};
    InstallEnvironment(f, c.env);
    Multitasker t{m};
    t.DetectMultitasker();
    EXPECT_EQ(t.multitasker, c.kind);
    ASSERT_EQ(static_cast<int>(f.calls.size()), c.calls);
    // The order of the tests: DESQview, Windows enhanced, OS/2, Windows standard, DoubleDOS.
    const std::pair<std::uint8_t, std::uint16_t> order[] = {{0x21, 0x2B01}, {0x2F, 0x1600}, {0x21, 0x3000},
                                                            {0x2F, 0x4680}, {0x21, 0xE400}};
    // The order table has five entries, so the sixth DoubleDOS call is checked by the count alone.
    for (int i = 0; i < c.calls && i < 5; ++i) {
      EXPECT_EQ(f.calls[i].n, order[i].first);
      EXPECT_EQ(f.calls[i].ax, order[i].second);
    }
  }
}

// Status 2 adds a single EAh call after the two E4h status calls; status 1 adds none.
TEST_F(MultitaskerFixture, DoubleDosInVersionTwoGetsOneExtraCall) {
  for (int status : {1, 2}) {
    Machine m;
    InstallDosServices(m);
    FakeInterrupts f{m};
    InstallEnvironment(f, Environment{false, false, false, false, static_cast<std::uint8_t>(status)});
    Multitasker t{m};
    t.DetectMultitasker();
    EXPECT_EQ(t.multitasker, MultitaskerKind::doubleDos);
    EXPECT_EQ(f.CountAh(0x21, 0xE4), 2);
    EXPECT_EQ(f.CountAh(0x21, 0xEA), status == 2 ? 1 : 0);
  }
}

TEST_F(MultitaskerFixture, DesqviewWaitsWithItsOwnCallOnly) {
  InstallEnvironment(fakes, Environment{true});
  FakeTicks ticks;
  fakes.Answer(0x1A, [&](Registers& r) { return ticks.Answer(r); });
  fakes.Watch(0x28);
  mt.DetectMultitasker();
  ASSERT_EQ(mt.multitasker, MultitaskerKind::desqview);
  // Watched only after detection, so the count below holds nothing but the slices given away
  // during the wait.
  fakes.Watch(0x15);
  mt.WaitTicks(9);
  EXPECT_EQ(fakes.Count(0x2F, 0x1680), 0);
  EXPECT_EQ(fakes.Count(0x28), 0);
  EXPECT_GE(fakes.Count(0x15, 0x1000), 9);
}

TEST_F(MultitaskerFixture, PlainDosFallsBackToIdleInterruptForGood) {
  mt.DetectMultitasker();
  ASSERT_EQ(mt.multitasker, MultitaskerKind::none);
  fakes.Watch(0x2F);  // our DOS leaves AL = 80h: refused
  fakes.Answer(0x28, [](Registers&) { return true; });
  mt.ReleaseTimeSlice();
  EXPECT_EQ(fakes.Count(0x2F, 0x1680), 1);
  EXPECT_EQ(fakes.Count(0x28), 1);
  EXPECT_FALSE(mt.idleCallWorks);
  // The first refusal is remembered: 1680h stays at one call, while 28h goes from one to 1 + 5 =
  // 6.
  for (int i = 0; i < 5; ++i) mt.ReleaseTimeSlice();
  EXPECT_EQ(fakes.Count(0x2F, 0x1680), 1);
  EXPECT_EQ(fakes.Count(0x28), 6);
}

TEST_F(MultitaskerFixture, IdleCallThatWorksKeepsBeingUsed) {
  mt.DetectMultitasker();
  fakes.Answer(0x2F, [](Registers& r) {
    if (r.ax != 0x1680) return false;
    // AL = 0 is what accepts the idle call; with that, 28h is never needed.
    r.set_al(0);
    return true;
  });
  fakes.Watch(0x28);
  for (int i = 0; i < 3; ++i) mt.ReleaseTimeSlice();
  EXPECT_EQ(fakes.Count(0x2F, 0x1680), 3);
  EXPECT_EQ(fakes.Count(0x28), 0);
  EXPECT_TRUE(mt.idleCallWorks);
}

// Nine ticks are 9 * 5 + 9 / 2 = 49 hundredths. The readings run 87, 94, 1, 8 and on to 43:
// counting starts at 94, and seven steps of 7 give exactly 49.
TEST_F(MultitaskerFixture, DosClockWaitCountsAcrossTheWrap) {
  mt.DetectMultitasker();
  mt.waitMethod = 1;
  std::vector<int> seen;
  int hundredths = 80;
  fakes.Answer(0x21, [&](Registers& r) {
    if (r.ah() != 0x2C) return false;
    hundredths = (hundredths + 7) % 100;
    seen.push_back(hundredths);
    r.set_dl(static_cast<std::uint8_t>(hundredths));
    return true;
  });
  mt.WaitTicks(9);
  // seen[0] is the first reading, seen[1] the fresh change the wait counts from.
  ASSERT_GE(seen.size(), 3u);
  int elapsed = 0;
  bool wrapped = false;
  for (std::size_t i = 2; i < seen.size(); ++i) {
    int d = seen[i] - seen[i - 1];
    // The hundredths restart at 0 after 99, so a step from 94 to 1 gives -93, and adding 100
    // restores the real 7.
    if (d < 0) {
      d += 100;
      wrapped = true;
    }
    elapsed += d;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_GE(elapsed, 49);
  EXPECT_LT(elapsed, 49 + 7);  // and not a reading longer than needed
}

// Reading the BIOS clock clears its midnight flag, so DOS would not see the day change; the wait
// that reads the flag has to move the date on itself. The rows cover a leap day, a plain February,
// the year's end and a 30-day month.
TEST_F(MultitaskerFixture, MidnightFlagMovesTheDateOn) {
  struct Case {
    int year, month, day;
    int toYear, toMonth, toDay;
  };
  const Case cases[] = {{2024, 2, 28, 2024, 2, 29}, {2023, 2, 28, 2023, 3, 1}, {2023, 12, 31, 2024, 1, 1},
                        {2024, 4, 30, 2024, 5, 1}};
  for (const Case& c : cases) {
    Machine m;
    InstallDosServices(m);
    FakeInterrupts f{m};
    int year = c.year, month = c.month, day = c.day, sets = 0;
    f.Answer(0x21, [&](Registers& r) {
      if (r.ah() == 0x2A) {
        r.cx = static_cast<std::uint16_t>(year);
        r.set_dh(static_cast<std::uint8_t>(month));
        r.set_dl(static_cast<std::uint8_t>(day));
        return true;
      }
      // Matches the whole of AX, because the DESQview check also uses function 2Bh, with AL = 1.
      // Matching AH alone would count that as a date change and overwrite the date.
      if (r.ax == 0x2B00) {
        year = r.cx;
        month = r.dh();
        day = r.dl();
        ++sets;
        r.set_al(0);
        return true;
      }
      return false;
    });
    FakeTicks ticks;
    ticks.midnightAtRead = 4;
    f.Answer(0x1A, [&](Registers& r) { return ticks.Answer(r); });
    Multitasker t{m};
    t.DetectMultitasker();
    t.WaitTicks(9);
    // Exactly one change: a second would skip a day.
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(year, c.toYear);
    EXPECT_EQ(month, c.toMonth);
    EXPECT_EQ(day, c.toDay);
  }
}

TEST_F(MultitaskerFixture, BiosWaitAcrossMidnightLastsItsLength) {
  mt.DetectMultitasker();
  // The count runs up to the last tick of the day and restarts at 0.
  std::uint32_t count = dialdex::platform::kTicksPerDay - 4;
  int reads = 0;
  fakes.Answer(0x1A, [&](Registers& r) {
    ++reads;
    // The clock steps before it answers, so the reads give the day's length less 3, less 2, less
    // 1, then 0 up to 7.
    count = count + 1 >= dialdex::platform::kTicksPerDay ? 0 : count + 1;
    r.cx = static_cast<std::uint16_t>(count >> 16);
    r.dx = static_cast<std::uint16_t>(count & 0xFFFF);
    r.set_al(count == 0 ? 1 : 0);
    return true;
  });
  fakes.Answer(0x21, [](Registers& r) { return r.ah() == 0x2B; });  // the date move is not under test here
  mt.WaitTicks(9);
  EXPECT_EQ(reads, 11);  // first reading, the fresh tick, then nine ticks
}

// A target of start plus nine lies beyond the day's last tick, and the count never gets there, so
// the wait has to allow for the restart at 0.
TEST_F(MultitaskerFixture, TickCountWaitAcrossMidnightLastsItsLength) {
  mt.DetectMultitasker();
  mt.waitMethod = 2;
  // The count in memory moves on by one tick at every time slice given away.
  std::uint32_t count = dialdex::platform::kTicksPerDay - 4;
  int slices = 0;
  machine.MapDword(dialdex::platform::kBiosTickCount, [&] { return count; });
  // Only this handler moves the count, so a loop that polled without giving its slice away would
  // never end. Reading memory does not advance it, hence ten steps here against eleven reads in
  // the BIOS test.
  fakes.Answer(0x28, [&](Registers&) {
    ++slices;
    count = count + 1 >= dialdex::platform::kTicksPerDay ? 0 : count + 1;
    return true;
  });
  mt.WaitTicks(9);
  EXPECT_EQ(slices, 10);  // one to reach a fresh tick, then nine ticks
}

// Method 3 selects no clock, so the wait must neither read the time through 1Ah or 21h nor idle
// through 28h.
TEST_F(MultitaskerFixture, UnknownMethodReturnsAtOnce) {
  mt.DetectMultitasker();
  fakes.calls.clear();
  fakes.Watch(0x1A);
  fakes.Watch(0x21);
  fakes.Watch(0x28);
  mt.waitMethod = 3;
  mt.WaitTicks(9);
  EXPECT_TRUE(fakes.calls.empty());
}

// A wait of 9 ticks on our own DOS: about half a second of wall time and
// almost no processor time.
TEST(MultitaskerCpu, NineTickWaitUsesAlmostNoCpu) {
  Machine machine;
  InstallDosServices(machine);
  Multitasker mt{machine};
  mt.DetectMultitasker();
  for (int method : {0, 1, 2}) {
    mt.waitMethod = static_cast<std::uint8_t>(method);
    rusage before{}, after{};
    // User and system time of the whole process are added up, so time spent inside system calls
    // counts too.
    getrusage(RUSAGE_SELF, &before);
    auto start = std::chrono::steady_clock::now();
    mt.WaitTicks(9);
    auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    auto cpuMs = [](const rusage& u) {
      return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
    };
    double cpu = cpuMs(after) - cpuMs(before);
    std::printf("wait method %d, 9 ticks: wall %.1f ms, cpu %.2f ms (%.2f%%)\n", method, wall, cpu,
                100.0 * cpu / wall);
    EXPECT_GE(wall, 9 * 1000.0 / 18.3 - 60);  // method 1 counts hundredths: 49 of them
    EXPECT_LT(wall, 1000.0);
    // A loop that spun on the clock would use nearly as much processor time as wall time; the
    // limit is a twentieth, about 25 ms for a wait of 500 ms.
    EXPECT_LT(cpu, wall * 0.05);
  }
}
