#include "support/scripted_keys.h"

#include <gtest/gtest.h>

#include "platform/pc/halt.h"
#include "platform/terminal/crt.h"

namespace dialdex::test_support {
namespace {

struct CountingSink : platform::OutputSink {
  int presents = 0;
  void Present(const platform::ScreenState&) override { ++presents; }
};

// Typed ahead the program never waits; paced it waits, and presents, before
// each key (an extended key is one) and before the hang-up.
TEST(ScriptedKeys, PacedKeysMakeTheProgramWaitBeforeEachKey) {
  for (const bool paced : {false, true}) {
    SCOPED_TRACE(paced);
    ScriptedKeys keys;
    if (paced) keys.Pace();
    keys.Type("a");
    keys.TypeExtended(0x4D);
    CountingSink sink;
    platform::Crt crt{keys, &sink, platform::CrtOptions{[](int) {}}};
    EXPECT_EQ(crt.ReadKey(), 'a');
    EXPECT_EQ(crt.ReadKey(), 0);
    EXPECT_EQ(crt.ReadKey(), 0x4D);
    EXPECT_THROW(crt.ReadKey(), platform::HaltSignal);
    EXPECT_EQ(sink.presents, paced ? 3 : 0);
  }
}

}  // namespace
}  // namespace dialdex::test_support
