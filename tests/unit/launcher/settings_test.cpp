#include "launcher/settings.h"

#include <gtest/gtest.h>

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
      "idle_minutes = 0");
  ASSERT_TRUE(all.settings) << all.error;
  const LauncherSettings& s = *all.settings;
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
  EXPECT_EQ(s.idleMinutes, 0);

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
  };
  for (const auto& [text, expect] : cases) {
    SCOPED_TRACE(text);
    SettingsResult r = ParseLauncherSettings(text);
    EXPECT_FALSE(r.settings);
    EXPECT_NE(r.error.find(expect), std::string::npos) << r.error;
  }
}
