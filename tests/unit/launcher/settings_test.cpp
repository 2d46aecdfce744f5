/*
 * Checks how launcher settings text becomes either a filled settings value or an error that says
 * what is wrong. The first two tests hand strings straight to ParseLauncherSettings, for defaults
 * and values and then for refusals. The last one works on real files in a temporary directory:
 * FindLauncherSettings looks for the file there, ReadLauncherSettings takes one path, and both can
 * give a refusal code. A failed result holds no settings, so an ASSERT comes before each use of
 * them.
 */
#include "launcher/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/temp_dir.h"

using namespace dialdex::launcher;

TEST(LauncherSettings, EmptyFileGivesTheDefaultsAndEveryKeyIsRead) {
  SettingsResult none = ParseLauncherSettings("");
  ASSERT_TRUE(none.settings);
  EXPECT_EQ(none.settings->boardName, "DIALDEX BBS");
  EXPECT_EQ(none.settings->nodeCount, 1);
  EXPECT_EQ(none.settings->statusFg, 15);
  EXPECT_EQ(none.settings->statusBg, 1);
  EXPECT_EQ(none.settings->lineCharset, "cp437");
  EXPECT_EQ(none.settings->logFile, "DIALDEX.LOG");
  EXPECT_EQ(none.settings->idleMinutes, 10);

  // The text mixes the forms a file may take: a comment, a blank line, CRLF and LF endings, an
  // equals sign with and without spaces, and a last line with no newline.
  SettingsResult all = ParseLauncherSettings(
      "# a board\r\n"
      "board_name =  THE  LOCAL BOARD \r\n"
      "\n"
      "node_count=4\n"
      "status_fg = 30\n"
      "status_bg = 4\n"
      "wait_method = 2\n"
      "flags = S,Nl I\n"
      "caller_name = real\n"
      "second_level = 10\n"
      "host_dir = /srv/bbs/host\n"
      "monitor_dir = mon\n"
      "dialdex = bin/dialdex\n"
      "line_charset = utf8\n"
      "log_file = /var/log/bbs/dialdex.log\n"
      "strict_modes = no\n"
      "board_group = bbs\n"
      "ask_address = yes\n"
      "offer_syncterm = no\n"
      "clean_line = yes\n"
      "idle_minutes = 0");
  ASSERT_TRUE(all.settings) << all.error;
  const LauncherSettings& s = *all.settings;
  // Blanks around the value and the CR are cut, but the two spaces inside the name stay.
  EXPECT_EQ(s.boardName, "THE  LOCAL BOARD");
  EXPECT_EQ(s.nodeCount, 4);
  EXPECT_EQ(s.statusFg, 30);
  EXPECT_EQ(s.statusBg, 4);
  EXPECT_EQ(s.waitMethod, 2);
  EXPECT_TRUE(s.flagS && s.flagNl && s.flagI);
  EXPECT_FALSE(s.flagA || s.flagC);
  EXPECT_EQ(s.callerName, CallerNameSource::kRealName);
  EXPECT_EQ(s.secondLevel, 10);
  EXPECT_EQ(s.hostDir, "/srv/bbs/host");
  EXPECT_EQ(s.monitorDir, "mon");
  EXPECT_EQ(s.dialdex, "bin/dialdex");
  EXPECT_EQ(s.lineCharset, "utf8");
  EXPECT_EQ(s.logFile, "/var/log/bbs/dialdex.log");
  // 0 is the lowest value allowed and differs from the default of 10, so a key that was skipped
  // would show here.
  EXPECT_EQ(s.idleMinutes, 0);
  EXPECT_EQ(s.strictModes, "no");
  EXPECT_EQ(s.boardGroup, "bbs");
  EXPECT_EQ(s.askAddress, "yes");
  EXPECT_EQ(s.offerSyncterm, "no");
  EXPECT_EQ(s.cleanLine, "yes");

  // An empty log_file turns the log off.
  SettingsResult off = ParseLauncherSettings("log_file =\n");
  ASSERT_TRUE(off.settings) << off.error;
  EXPECT_EQ(off.settings->logFile, "");
}

TEST(LauncherSettings, MistakesAreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"node_count = 0", "line 1: node_count must be a number from 1 to 255"},
      {"\nstatus_bg = 8", "line 2: status_bg must be"},
      {"wait_method = fast", "wait_method must be"},
      {"flags = SX", "not 'X'"},
      {"caller_name = handle", "caller_name must be alias or real"},
      {"board name = X", "unknown setting \"board name\""},
      {"just words", "is not key = value"},
      {"line_charset = latin1", "line_charset must be"},
      {"idle_minutes = 1441", "idle_minutes must be a number from 0 to 1440"},
      {"idle_minutes = 2.5", "idle_minutes must be"},
      {"strict_modes = off", "strict_modes must be yes or no"},
      {"ask_address = on", "ask_address must be yes or no"},
      {"offer_syncterm = 1", "offer_syncterm must be yes or no"},
      {"clean_line = true", "clean_line must be yes or no"},
  };
  for (const auto& [text, expect] : cases) {
    SCOPED_TRACE(text);
    SettingsResult r = ParseLauncherSettings(text);
    EXPECT_FALSE(r.settings);
    EXPECT_NE(r.error.find(expect), std::string::npos) << r.error;
  }
}

// The data directory's settings in any letter case, as the door's names
// match; two spellings, a FIFO or an endless file are never read.
TEST(LauncherSettings, FoundInTheirOneSpellingAndReadBounded) {
  dialdex::test_support::TempDir dir{"settings"};
  const std::string upper = dir / "DIALDEX-SESSION.CFG";
  std::ofstream(upper) << "node_count = 3\n";
  SettingsResult found = FindLauncherSettings(std::nullopt, dir.Path());
  ASSERT_TRUE(found.settings) << found.error;
  EXPECT_EQ(found.settings->nodeCount, 3);

  // Both spellings must exist side by side, so the temporary directory has to be on a file system
  // that tells letter case apart.
  std::ofstream(dir / "dialdex-session.cfg") << "node_count = 4\n";
  SettingsResult two = FindLauncherSettings(std::nullopt, dir.Path());
  EXPECT_FALSE(two.settings);
  EXPECT_EQ(two.refusal, 5);
  EXPECT_EQ(two.error, upper + " and " + dir / "dialdex-session.cfg" + ": more than one spelling of one settings file");

  // 65 * 1024 is 66560 bytes, 1024 over the limit. It is all one comment line, so only its length
  // can be the reason for the refusal.
  std::ofstream(dir / "long.cfg") << std::string(65 * 1024, '#');
  EXPECT_EQ(ReadLauncherSettings(dir / "long.cfg", true).error, "settings " + dir / "long.cfg" + " is longer than 64 KiB");
  // Opening a FIFO to read normally blocks until a writer comes, and none does here: a plain open
  // would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo.cfg").c_str(), 0600), 0);
  SettingsResult fifo = ReadLauncherSettings(dir / "fifo.cfg", true);
  EXPECT_EQ(fifo.error, dir / "fifo.cfg" + ": not a regular file");
  EXPECT_EQ(fifo.refusal, 5);
}
