// The NUL byte fault seen from the host's side: CONFIG.SL2's data directory
// is stored text, and "…/CONFIG.SL2\0" made NODES.SL2 and USER.SL2 resolve to
// CONFIG.SL2 itself. With a node count past its 53 records the session grew
// CONFIG.SL2 with zero "node records", and every later start then failed
// with a version mismatch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/host_session.h"
#include "platform/pc/halt.h"
#include "present_host/host_file_images.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"
#include "unit/host/host_test_support.h"

namespace dialdex::host {
using namespace dialdex::present_host;

namespace {

TEST(HostPathsWithNul, ADataDirectoryEndingInNulLeavesConfigSl2Alone) {
  test_support::TempDir dir;
  StandInHostFiles v;
  v.nodeCount = 60;
  v.node = 1;
  v.dataDir = dir.Path() + "/CONFIG.SL2" + std::string(1, '\0');
  ASSERT_TRUE(WriteHostFiles(dir.Path(), dir.Path(), v));
  const std::string config = testing::ReadWhole(dir / "CONFIG.SL2");

  test_support::ScriptedKeys keys;
  platform::Crt crt{keys, nullptr, platform::CrtOptions{[](int) {}}};
  host::HostOptions door;
  door.hostPath = dir.Path() + "/";
  unsetenv("SLBBS");
  HostSession host(crt, door);
  try {
    host.StartSession();
    host.RefreshStatus();
  } catch (const platform::HaltSignal&) {
  }

  const std::string after = testing::ReadWhole(dir / "CONFIG.SL2");
  EXPECT_EQ(after.size(), config.size());
  EXPECT_TRUE(after == config);
  // The node file the directory does not name is no node file either.
  EXPECT_TRUE(host.Caller().callerName.empty());
}

}  // namespace
}  // namespace dialdex::host
