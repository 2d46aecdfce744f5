#include "toolkit/video.h"

#include "platform/pc/dos_services.h"
#include "support/screen_text.h"
#include "support/scripted_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

using namespace dialdex::platform;
using dialdex::test_support::ScriptedKeys;
using namespace dialdex::toolkit;

namespace {

struct Video : ::testing::Test {
  ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  Machine machine;
  VideoSettings plain{0xB800, 0, false};
  VideoSettings cga{0xB800, 0, true};

  std::string Row(int row, int from, int to) {
    return dialdex::test_support::ScreenRow(crt.Screen(), row, from, to);
  }

  void InstallVideoBios(std::function<void(Registers&)> bios) {
    const FarPtr at{0x0100, 0xF000};
    machine.SetVector(0x10, at);
    machine.SetHandler(at, std::move(bios));
  }
};

TEST_F(Video, WriteCentredDirectStartsAtFortyMinusHalfTheLength) {
  const struct {
    std::size_t length;
    int column;
  } cases[] = {{1, 40}, {2, 39}, {32, 24}, {33, 24}, {78, 1}, {80, 1}};
  int row = 1;
  for (const auto& c : cases) {
    WriteCentredDirect(crt, machine, plain, row, 14, 1, std::string(c.length, 'x'));
    EXPECT_EQ(crt.Screen().At(c.column, row), (Cell{'x', 0x1E})) << c.length << " characters";
    if (c.column > 1) {
      EXPECT_EQ(crt.Screen().At(c.column - 1, row).ch, ' ') << c.length << " characters";
    }
    EXPECT_EQ(crt.Screen().At(c.column + static_cast<int>(c.length) - 1, row).ch, 'x');
    ++row;
  }
  // Cut to 80: an overlong title stays on its row.
  WriteCentredDirect(crt, machine, plain, 10, 15, 0, std::string(80, 'y') + "zz");
  EXPECT_EQ(Row(10, 1, 80), std::string(80, 'y'));
  EXPECT_EQ(crt.Screen().At(1, 11).ch, ' ');
}

TEST_F(Video, FastWriteIgnoresWindowAndCursorAndRunsOntoTheNextRow) {
  crt.Window(1, 1, 80, 24);
  crt.GotoXY(3, 4);
  crt.TextColor(7);
  FastWrite(crt, machine, plain, 78, 24, 0x1E, "ABCDE");
  EXPECT_EQ(Row(24, 78, 80), "ABC");
  EXPECT_EQ(Row(25, 1, 2), "DE");  // below the window, and no scrolling
  EXPECT_EQ(crt.Screen().At(1, 25).attr, 0x1E);
  EXPECT_EQ(crt.Screen().At(1, 1).ch, ' ');
  EXPECT_EQ(crt.WhereX(), 3);
  EXPECT_EQ(crt.WhereY(), 4);
  EXPECT_EQ(crt.TextAttr(), 0x07);
}

TEST_F(Video, FastWriteWithoutSnowCheckNeverReadsTheStatusPort) {
  int reads = 0;
  machine.SetPortReader(0x3DA, [&] {
    ++reads;
    return std::uint8_t{0x09};
  });
  FastWrite(crt, machine, plain, 1, 1, 0x07, "abc");
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(Row(1, 1, 3), "abc");
}

TEST_F(Video, FastWriteOnCgaWaitsForTheRetraceWithInterruptsOff) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> readings;  // status port readings for one cell
  } cases[] = {
      {"vertical retrace: write at once", {0x08}},
      {"vertical retrace with display enable", {0x09}},
      {"mid-line: wait for the display, then for the next blank", {0x00, 0x00, 0x00, 0x01}},
      {"in a horizontal blank: wait for it to end, then the next", {0x01, 0x01, 0x01, 0x00, 0x00, 0x01}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Crt screen{keys, nullptr, CrtOptions{[](int) {}}};
    const auto perCell = static_cast<int>(c.readings.size());
    std::deque<std::uint8_t> readings;
    for (int i = 0; i < 2; ++i) readings.insert(readings.end(), c.readings.begin(), c.readings.end());

    // The routing hook runs inside every cell write, so it shows when the
    // writes happen and whether interrupts were off then.
    int writes = 0;
    bool interruptsOffOnEveryWrite = true;
    screen.SetHostRouting([&] {
      ++writes;
      if (machine.InterruptsEnabled()) interruptsOffOnEveryWrite = false;
      return false;
    });
    int reads = 0;
    bool interruptsOffOnEveryRead = true;
    bool writesKeptToTheRetrace = true;
    machine.SetPortReader(0x3DA, [&] {
      if (machine.InterruptsEnabled()) interruptsOffOnEveryRead = false;
      // Every reading of cell k comes after k writes and before the next.
      if (writes != reads / perCell) writesKeptToTheRetrace = false;
      ++reads;
      if (readings.empty()) {
        // Past the script: alternate, so that a wrong wait still ends.
        ADD_FAILURE() << "read past the end of the script";
        return static_cast<std::uint8_t>(reads % 2);
      }
      std::uint8_t r = readings.front();
      readings.pop_front();
      return r;
    });

    FastWrite(screen, machine, cga, 10, 5, 0x1F, "OK");

    EXPECT_EQ(reads, 2 * perCell);
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(interruptsOffOnEveryRead);
    EXPECT_TRUE(interruptsOffOnEveryWrite);
    EXPECT_TRUE(writesKeptToTheRetrace);
    EXPECT_TRUE(machine.InterruptsEnabled());
    EXPECT_EQ(screen.Screen().At(10, 5), (Cell{'O', 0x1F}));
    EXPECT_EQ(screen.Screen().At(11, 5), (Cell{'K', 0x1F}));
  }
}

TEST_F(Video, InitVideoTellsMonochromeColourAndCgaApart) {
  enum Adapter { kMono, kVga, kMcga, kEga, kCga };
  const struct {
    const char* name;
    Adapter adapter;
    std::uint16_t segment;
    bool snow;
    int calls;  // INT 10h calls: the tests stop at the first success
  } cases[] = {
      {"monochrome", kMono, 0xB000, false, 1}, {"VGA", kVga, 0xB800, false, 2},
      {"MCGA", kMcga, 0xB800, false, 3},       {"EGA", kEga, 0xB800, false, 4},
      {"CGA", kCga, 0xB800, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    InstallVideoBios([&](Registers& r) {
      ++calls;
      if (r.ah() == 0x0F) {
        r.set_al(c.adapter == kMono ? 7 : 3);
      } else if (r.ax == 0x1C00 && r.cx == 7) {
        if (c.adapter == kVga) r.set_al(0x1C);
      } else if (r.ah() == 0x12 && r.bl() == 0x32) {
        if (c.adapter == kVga || c.adapter == kMcga) r.set_al(0x12);
      } else if (r.ah() == 0x12 && r.bl() == 0x10) {
        if (c.adapter == kEga || c.adapter == kVga) r.cx = 0x0003;
      }
    });
    VideoSettings video = InitVideo(machine);
    EXPECT_EQ(video.videoSegment, c.segment);
    EXPECT_EQ(video.snowCheck, c.snow);
    EXPECT_EQ(video.pageOffset, 0);
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(Video, StockServicesAnswerAsAVgaSoNoRetraceWait) {
  InstallDosServices(machine);
  VideoSettings video = InitVideo(machine);
  EXPECT_EQ(video.videoSegment, 0xB800);
  EXPECT_FALSE(video.snowCheck);
}

}  // namespace
