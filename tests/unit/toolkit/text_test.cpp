#include "toolkit/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "support/temp_dir.h"

using namespace dialdex::toolkit;

namespace {

struct TextToIntCase {
  const char* text;
  std::int16_t expected;
};

TEST(TextToInt, ReadsGoodTextsAndGivesZeroForBadOnes) {
  const TextToIntCase cases[] = {
      {"", 0},
      {"   ", 0},
      {" 12", 12},
      {"   12", 12},
      {"12 ", 0},          // anything after the digits, a blank included
      {"1 2", 0},
      {"12a", 0},
      {"+7", 7},
      {"-7", -7},
      {"- 7", 0},          // no blank between sign and digits
      {" -7", -7},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$1G", 0},
      {"32767", 32767},
      {"32768", -32768},   // low 16 bits, read as signed
      {"40000", 40000 - 65536},
      {"65536", 0},
      {"-32768", -32768},
      {"2147483647", -1},
      {"2147483648", 0},   // above the 32-bit maximum: bad
      {"2147483649", 0},
      {"-2147483648", 0},  // the magnitude is checked before the sign
      {"99999999999999999999", 0},
      {"$FFFFFFFF", -1},
      {"$100000000", 0},   // wider than 32 bits
      {"$0000000000001", 1},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"-$", 0},
      {"+-7", 0},
      {"\t12", 0},         // only blanks are skipped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(CaseConversion, ChangesOnlyAsciiLetters) {
  // 0x82 e-acute, 0x81 u-umlaut, 0x9A U-umlaut: PC characters stay as they are.
  const std::string mixed = "abz \x82t\x81 ABZ@[`{\x9A";
  EXPECT_EQ(UpperCase(mixed), "ABZ \x82T\x81 ABZ@[`{\x9A");
  EXPECT_EQ(LowerCase(mixed), "abz \x82t\x81 abz@[`{\x9A");
  EXPECT_EQ(UpperCase(""), "");
}

TEST(IntToText, DecimalWithoutBlanksOrLeadingZeros) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-5), "-5");
  EXPECT_EQ(IntToText(1000), "1000");
  EXPECT_EQ(IntToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(IntToText(std::numeric_limits<std::int32_t>::max()), "2147483647");
}

TEST(FileExists, FindsFilesAndDirectoriesWithoutOpeningThem) {
  dialdex::test_support::TempDir temp{"fileexists"};
  std::filesystem::path dir = temp.Path();
  std::filesystem::create_directory(dir / "SUBDIR");
  std::ofstream(dir / "DIALDEX.DAT") << "x";
  std::filesystem::permissions(dir / "DIALDEX.DAT", std::filesystem::perms::none);  // cannot be opened

  EXPECT_TRUE(FileExists((dir / "DIALDEX.DAT").string()));
  EXPECT_TRUE(FileExists((dir / "SUBDIR").string()));
  EXPECT_TRUE(FileExists((dir / "*.DAT").string()));
  EXPECT_FALSE(FileExists((dir / "MISSING.DAT").string()));
  EXPECT_FALSE(FileExists((dir / "*.CFG").string()));
}

}  // namespace
