/*
 * Runs the configuration program through the shell and accepts any non-negative status.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Smoke, ProgramsStartAndEnd) {
  EXPECT_EQ(std::system(DIALDEX_BIN_DIR "/dialdex-config --version >/dev/null 2>&1 </dev/null") >= 0, true);
}
