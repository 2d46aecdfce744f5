/*
 * Runs DataPrefix over a table of names: an existing directory ends in exactly one slash, while an
 * empty, missing or plain file name comes back unchanged.
 */
#include "platform/pc/data_prefix.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace dialdex::platform {
namespace {

TEST(DataPrefix, AnExistingDirectoryGetsItsSeparatorAnythingElseStaysAsGiven) {
  test_support::TempDir temp{"unit"};
  const std::string dir = temp.Path();
  // Really created below, so that its case shows that existing is not enough to get a slash.
  const std::string file = temp / "plain";
  { FILE* f = std::fopen(file.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
  const struct {
    std::string given;
    std::string expected;
  } cases[] = {
      {"", ""},
      {dir, dir + "/"},
      {dir + "/", dir + "/"},
      {dir + "/missing", dir + "/missing"},  // a name's beginning, joined as it stands
      {file, file},
  };
  for (const auto& c : cases) EXPECT_EQ(DataPrefix(c.given), c.expected) << c.given;
}

}  // namespace
}  // namespace dialdex::platform
