#include "platform/pc/utf8_char.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialdex::platform::Utf8CharAt;

TEST(Utf8Char, TakesOnlyWellFormedCharacters) {
  const struct {
    std::string text;
    std::size_t length;  // 0: none there
    char32_t cp;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, U'\u00E9'},
      {"\xE2\x96\x91", 3, U'\u2591'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},  // the last code point
      {"\xC0\xAF", 0, 0},                       // overlong '/', both ways
      {"\xE0\x80\xAF", 0, 0},
      {"\xF0\x80\x80\xAF", 0, 0},
      {"\xED\xA0\x80", 0, 0},          // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},      // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},      // a lead byte no character has
      {"\x80", 0, 0},                  // a stray continuation
      {"\xE2\x96", 0, 0},              // cut short by the end
      {"\xE2\x41\x91", 0, 0},          // cut short by another character
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    char32_t cp = 0;
    EXPECT_EQ(Utf8CharAt(c.text, 0, &cp), c.length);
    if (c.length != 0) {
      EXPECT_EQ(cp, c.cp);
    }
  }
  // At an offset: the character there, not the text's first.
  char32_t cp = 0;
  EXPECT_EQ(Utf8CharAt("a\xC3\xA9", 1, &cp), 2u);
  EXPECT_EQ(cp, U'\u00E9');
  EXPECT_EQ(Utf8CharAt("a\xC3\xA9", 2, &cp), 0u);
}

}  // namespace
