// The node's monitor file beside the caller's line: written after the
// caller's picture, no more than a few times a second, and on the way out.
#include "present_host/node_monitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"

namespace dialdex::present_host {
namespace {

// The caller's side: what it was given, in order, and the work left for its key wait.
struct CallerSide : platform::OutputSink {
  void Present(const platform::ScreenState&) override { events.push_back("picture"); }
  void Later(std::function<void()> task, int afterMs) override {
    later = std::move(task);
    laterMs = afterMs;
  }
  std::vector<std::string> events;
  std::function<void()> later;
  int laterMs = -1;
};

std::string Read(const std::string& path) { return test_support::FileBytes(path); }

TEST(MonitorSink, WritesAfterTheCallersPictureAtMostFourTimesASecond) {
  test_support::TempDir dir("monitor");
  const std::string file = dir / "NODE1.SCR";
  test_support::ScriptedKeys keys;
  platform::Crt crt{keys, nullptr, platform::CrtOptions{[](int) {}}};
  CallerSide caller;
  {
    MonitorSink monitor(crt, &caller, file);
    crt.Write("HELLO");
    monitor.PresentBeforeKeyWait(platform::ScreenState{crt.Screen(), 1, 1});
    EXPECT_EQ(caller.events, std::vector<std::string>{"picture"});
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing on the disk before the caller's key wait";
    ASSERT_TRUE(caller.later);
    EXPECT_EQ(caller.laterMs, 0) << "the first may go at once";
    std::exchange(caller.later, nullptr)();
    EXPECT_EQ(GridFromVideoMemory(Read(file)).At(1, 1).ch, 'H');

    crt.Write(" AGAIN");
    monitor.PresentBeforeKeyWait(platform::ScreenState{crt.Screen(), 1, 1});
    EXPECT_GT(caller.laterMs, 200) << "the next waits out the interval";
    EXPECT_LE(caller.laterMs, 250);
    EXPECT_EQ(GridFromVideoMemory(Read(file)).At(7, 1).ch, ' ');
  }
  EXPECT_EQ(GridFromVideoMemory(Read(file)).At(7, 1).ch, 'A') << "the last screen is written as the sink goes";
  EXPECT_FALSE(caller.later) << "and nothing is left for the caller's side to call";
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename(), "NODE1.SCR") << "no temporary left behind";
}

}  // namespace
}  // namespace dialdex::present_host
