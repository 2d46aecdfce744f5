/*
 * Turns a caller into text with EncodeCaller and checks what comes back, once through the source
 * built by Door32SourceFrom and once through DecodeCaller alone. The first test sends a caller
 * with edge values in many fields and compares it whole at both kinds of reading. The second
 * spoils one good text in a different way per case and expects no caller from it.
 */
#include "host/door32_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

using namespace dialdex::host;

namespace {

// A caller with every field the launcher hands over away from its default.
CallerInfo EveryFieldSet() {
  CallerInfo c;
  c.named = true;
  for (int b = 0; b < 255; ++b) c.name += static_cast<char>(b + 1 == '%' ? 0 : b + 1);  // every byte, NUL included
  // Index 10 held byte 11, which the percent sign replaces, so the name stays at 255 bytes.
  c.name[10] = '%';
  c.accessLevel = 32767;
  c.secondLevel = -5;
  c.logonTime = ClockTime{23, 59};
  c.timeLimit = -1;
  c.boardName = "BOARD\nWITH A LINE END %41";
  c.ansi = false;
  c.node = 255;
  c.lineSpeed = 2147483647;
  c.statusFg = 31;
  c.statusBg = 7;
  c.flags = HostFlags{true, true, true, true, true};
  return c;
}

TEST(Door32Source, EveryFieldCrossesTheEnvironmentWhole) {
  const CallerInfo sent = EveryFieldSet();
  const std::string text = EncodeCaller(sent);
  // The text travels as a C string, so a raw NUL, like the one at index 36 of the name, would cut
  // it short.
  EXPECT_EQ(text.find('\0'), std::string::npos);
  const std::unique_ptr<HostSource> source = Door32SourceFrom(text.c_str());
  ASSERT_TRUE(source);
  // The same caller at every reading: the drop file speaks for the whole call.
  EXPECT_EQ(source->Read(HostRead::sessionStart), sent);
  EXPECT_EQ(source->Read(HostRead::refresh), sent);
  // Nothing handed over: no source, the door reads the host's files.
  EXPECT_FALSE(Door32SourceFrom(nullptr));
}

TEST(Door32Source, WhatIsNotACallerDecodesToNone) {
  const std::string good = EncodeCaller(EveryFieldSet());
  // Swaps the value after the first "key=" and keeps the line end, so the other fields stay good.
  // The key must occur in the text.
  auto with = [&](const std::string& key, const std::string& value) {
    const std::size_t at = good.find(key + "=");
    const std::size_t end = good.find('\n', at);
    return good.substr(0, at) + key + "=" + value + good.substr(end);
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"a field missing", good.substr(good.find('\n') + 1)},
      {"a field twice", good + "node=3\n"},
      {"an unknown field", good + "colour=3\n"},
      {"a line without =", good + "node\n"},
      {"node past 255", with("node", "256")},
      {"access below 0", with("access", "-1")},
      {"log-on minute past the day", with("logon", "1440")},
      {"a flag that is no flag", with("flag_s", "yes")},
      {"a number with a tail", with("time_limit", "45 minutes")},
      {"a cut escape", with("board", "A%4")},
      {"an escape that is no hex", with("board", "A%G1")},
      {"a name past 255 bytes", with("name", std::string(256, 'N'))},
  };
  // Without this, the refusals below could come from a text that was bad to begin with.
  EXPECT_TRUE(DecodeCaller(good));
  for (const auto& c : cases) EXPECT_FALSE(DecodeCaller(c.text)) << c.what;
}

}  // namespace
