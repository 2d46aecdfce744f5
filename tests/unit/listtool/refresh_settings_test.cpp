// refresh's settings: what a missing key defaults to, and each mistake named
// by its line.
#include <gtest/gtest.h>

#include "listtool/refresh.h"

namespace dialdex::listtool {
namespace {

TEST(RefreshSettings, DefaultsAndWhatEachKeySets) {
  // "S" is the name that error texts give the source; an empty error means the text was accepted.
  SettingsRead read = ParseRefreshSettings("board = /srv/bbs/x\nexport_dir = /srv/www\n", "S");
  ASSERT_EQ(read.error, "");
  // The directory gains a closing slash, so file names can be appended to it directly.
  EXPECT_EQ(read.settings.dataDir, "/srv/bbs/x/");
  EXPECT_EQ(read.settings.exports, (std::vector<Format>{Format::kHtml, Format::kJson, Format::kSyncterm}));
  EXPECT_TRUE(read.settings.internetOnly);
  // -1 stands for no pruning limit; a real limit starts at 1.
  EXPECT_EQ(read.settings.pruneDownDays, -1);
  EXPECT_FALSE(read.settings.boardName);

  // Also covers a comment line, blanks around a value, a CR before the line feed and a repeated
  // key. The second, empty prune_down_days puts 45 back to -1.
  read = ParseRefreshSettings(
      "# comment\n board = /b/ \r\nexports =\nprune_down_days = 45\nprune_down_days =\njobs = 4\ntimeout = 2\n"
      "syncterm_internet_only = no\nboard_name = Caf\xC3\xA9\n",
      "S");
  ASSERT_EQ(read.error, "");
  EXPECT_TRUE(read.settings.exports.empty()) << "no exports need no directory";
  EXPECT_EQ(read.settings.pruneDownDays, -1) << "the last one counts";
  EXPECT_EQ(read.settings.jobs, 4);
  EXPECT_EQ(read.settings.timeoutSeconds, 2);
  EXPECT_FALSE(read.settings.internetOnly);
  // The settings text is UTF-8 but the name is kept in CP437: the two bytes C3 A9 become the
  // single byte 82.
  EXPECT_EQ(read.settings.boardName, std::string("Caf\x82"));
}

TEST(RefreshSettings, MistakesAreNamedByLine) {
  // Mistakes tied to a line carry its number, counted from 1; a missing key has no line, so its
  // text names just the source. The last case fails because leaving out exports selects three
  // formats, and those need a directory.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"board = /b\nexport_dir = /w\nexports = html pdf\n", "S line 3: exports: unknown format 'pdf' (html, json, syncterm, csv, text)"},
      {"board = /b\nprune_down_days = 0\n", "S line 2: prune_down_days takes a number from 1 to 36500, or nothing"},
      {"board = /b\njobs = many\n", "S line 2: jobs takes a number from 1 to 1024"},
      {"board = /b\nsyncterm_internet_only = maybe\n", "S line 2: syncterm_internet_only is yes or no"},
      {"board /b\n", "S line 1: not key = value"},
      {"bored = /b\n", "S line 1: unknown setting 'bored'"},
      {"export_dir = /w\n", "S: no board = DIRECTORY (the list's directory)"},
      {"board = /b\n", "S: no export_dir = DIRECTORY for the exports"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRefreshSettings(c.text, "S").error, c.error) << c.text;
}

}  // namespace
}  // namespace dialdex::listtool
