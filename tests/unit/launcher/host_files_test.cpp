// The launcher's host files, and the caller it hands the door: read back
// through the door's own host readers, both ways give the same caller.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/door32_source.h"
#include "host/host_session.h"
#include "launcher/drop_file.h"
#include "launcher/host_files.h"
#include "launcher/settings.h"
#include "platform/terminal/crt.h"
#include "present_host/present_host.h"
#include "support/screen_text.h"
#include "support/file_bytes.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"

using namespace dialdex;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) { return test_support::FileBytes(p.string()); }

std::string Row(const platform::ScreenGrid& g, int row) { return test_support::ScreenRow(g, row); }

launcher::LogonTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_hour, local.tm_min};
}

struct LauncherFiles : ::testing::Test {
  LauncherFiles() {
    oldCwd = fs::current_path();
    drop.commType = launcher::CommType::kTelnet;
    drop.alias = "ANN CALLER";
    drop.realName = "Ann Quill";
    drop.securityLevel = 20;
    drop.minutesLeft = 60;
    drop.emulation = 1;
    settings.flagS = settings.flagC = true;
    settings.statusFg = 14;
    settings.statusBg = 4;
    settings.secondLevel = 10;
  }
  ~LauncherFiles() override {
    fs::current_path(oldCwd);
    unsetenv("SLBBS");
    unsetenv("DIALDEX_HOST");
    unsetenv("DIALDEX_MONITOR");
    unsetenv(host::kCallerVariable);
  }

  launcher::WrittenSession Write(int node) {
    layout = launcher::LayoutFor(settings, root.string(), node);
    launcher::WrittenSession w = launcher::WriteNodeHostFiles(settings, drop, node, layout, Now());
    caller = w.caller;
    return w;
  }

  // The door's start as the launcher leaves it: the caller handed over in
  // the environment; or (viaHostFiles) read from the node's host files, with
  // the data directory as the working directory, DIALDEX.CFG's host path
  // empty and SLBBS naming the node directory.
  std::unique_ptr<host::HostSession> Door(bool viaHostFiles = false) {
    fs::current_path(root);
    doorConfig.slbbs = layout.slbbs;
    source.reset();
    if (!viaHostFiles) {
      source = host::Door32SourceFrom(host::EncodeCaller(caller).c_str());
      EXPECT_TRUE(source);
    }
    auto s = std::make_unique<host::HostSession>(crt, doorConfig, source.get(), &console);
    s->StartSession();
    crt.Window(1, 1, 80, 24);
    s->RefreshStatus();
    return s;
  }

  test_support::TempDir temp{"launcher"};
  fs::path root = temp.Path();
  fs::path oldCwd;
  launcher::DropFile drop;
  launcher::LauncherSettings settings;
  launcher::NodeLayout layout;
  host::CallerInfo caller;
  std::unique_ptr<host::HostSource> source;
  host::ConsoleLink console;
  test_support::ScriptedKeys keys;
  platform::Crt crt{keys, nullptr, platform::CrtOptions{[](int) {}}};
  host::HostOptions doorConfig;
};

}  // namespace

TEST_F(LauncherFiles, TheDoorShowsTheDropFilesCallerAccessTimeAndNode) {
  launcher::WrittenSession w = Write(3);
  ASSERT_EQ(w.error, "");
  EXPECT_EQ(layout.slbbs, "HOST/NODE3");
  for (bool viaHostFiles : {false, true}) {
    SCOPED_TRACE(viaHostFiles ? "read from the host files" : "handed over");
    auto s = Door(viaHostFiles);
    std::string line = Row(crt.Screen(), 25);
    EXPECT_EQ(line.substr(0, 33), " User: ANN CALLER                ");
    EXPECT_EQ(line.substr(33, 17), "Access:  20/ 10  ");
    EXPECT_NE(line.find("/  60 Node 3  SaCnl "), std::string::npos) << line;
    EXPECT_EQ(crt.Screen().At(2, 25).attr, 0x4E);
    EXPECT_EQ(s->Caller().callerName, "ANN CALLER");
    EXPECT_EQ(s->BoardName(), "DIALDEX BBS");
    EXPECT_EQ(s->Caller().elapsedMinutes <= 1, true);  // logged on just now
  }
  // The node's file covers records 0 to 3 though one node was set.
  EXPECT_EQ(fs::file_size(layout.hostDir + "/NODES.SL2"), 4u * 128);
  // No temporaries stay behind.
  for (const auto& e : fs::recursive_directory_iterator(root))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(LauncherFiles, OneUserRecordPerCallerNameAcrossSessions) {
  ASSERT_EQ(Write(1).error, "");
  EXPECT_EQ(Write(1).userRecordNumber, 1);
  drop.alias = "BOB SECOND";
  launcher::WrittenSession bob = Write(2);
  EXPECT_EQ(bob.userRecordNumber, 2);
  EXPECT_TRUE(bob.newCaller);
  // Ann again, spelt otherwise and with a new level: her record, updated.
  drop.alias = "ann caller";
  drop.securityLevel = 99;
  launcher::WrittenSession ann = Write(1);
  EXPECT_EQ(ann.userRecordNumber, 1);
  EXPECT_FALSE(ann.newCaller);
  EXPECT_EQ(fs::file_size(layout.hostDir + "/USER.SL2"), 12u + 2 * 256);
  for (bool viaHostFiles : {false, true}) {
    auto s = Door(viaHostFiles);
    EXPECT_EQ(s->Caller().callerName, "ANN CALLER") << viaHostFiles;  // the stored spelling
    EXPECT_EQ(s->Caller().AccessLevel(), 99) << viaHostFiles;
    EXPECT_EQ(s->Caller().SecondLevel(), 10) << viaHostFiles;
  }
}

TEST_F(LauncherFiles, CallerNameFollowsTheSettingAndTheTimeLimitAndAnsiTheDropFile) {
  settings.callerName = launcher::CallerNameSource::kRealName;
  drop.minutesLeft = 0;
  drop.emulation = 0;
  ASSERT_EQ(Write(1).error, "");
  std::string config = Slurp(layout.nodeDir + "/CONFIG.SL2");
  ASSERT_EQ(config.size(), 6858u);
  EXPECT_EQ(config[693], 0);  // ansi
  EXPECT_EQ(config[695], 0);  // time limit
  EXPECT_EQ(config.substr(155, 1 + layout.hostDir.size() + 1),
            static_cast<char>(layout.hostDir.size() + 1) + layout.hostDir + "/");
  std::string users = Slurp(layout.hostDir + "/USER.SL2");
  EXPECT_EQ(users.substr(12 + 17, 10), "\x09""Ann Quill");

  drop.alias.clear();
  settings.callerName = launcher::CallerNameSource::kAlias;  // falls back to the real name
  drop.realName = std::string(40, 'Z');
  EXPECT_EQ(launcher::CallerNameFor(settings, drop), std::string(30, 'Z'));
}

TEST_F(LauncherFiles, AnUnusableUserFileChangesNothing) {
  fs::create_directories(root / "HOST");
  std::string bad(12, '\0');
  bad[2] = 100;  // a record size too small to hold a caller's levels
  { std::ofstream(root / "HOST" / "USER.SL2", std::ios::binary) << bad; }
  launcher::WrittenSession w = Write(1);
  EXPECT_NE(w.error.find("USER.SL2 has a header"), std::string::npos) << w.error;
  EXPECT_FALSE(fs::exists(layout.nodeDir + "/CONFIG.SL2"));
  EXPECT_FALSE(fs::exists(layout.hostDir + "/NODES.SL2"));
  EXPECT_EQ(Slurp(root / "HOST" / "USER.SL2"), bad);
}

TEST_F(LauncherFiles, ResidentHostKeepsTheStatusLineOffTheCallersScreenAndInTheMonitor) {
  ASSERT_EQ(Write(1).error, "");
  std::string monitor = (root / "NODE1.SCR").string();
  present_host::PresentHostSettings asked;
  asked.resident = true;
  asked.monitorFile = monitor;
  struct Recorder : platform::OutputSink {
    void Present(const platform::ScreenState& s) override { last = s.grid; }
    platform::ScreenGrid last;
  } terminal;
  crt.SetSink(&terminal);
  {
    auto attached = present_host::AttachPresentHost(crt, &terminal, console, caller, asked);
    ASSERT_TRUE(console.Carries());
    crt.Window(1, 1, 80, 25);
    crt.ClrScr();
    crt.Write("THE PAGE");
    auto s = Door();
    crt.Flush();
    EXPECT_EQ(Row(terminal.last, 1).substr(0, 8), "THE PAGE");
    EXPECT_EQ(Row(terminal.last, 25), std::string(80, ' '));
    EXPECT_EQ(Row(crt.Screen(), 25).substr(0, 17), " User: ANN CALLER");
    std::string image = Slurp(monitor);
    ASSERT_EQ(image.size(), 4000u);
    EXPECT_EQ(image, present_host::VideoMemoryImage(crt.Screen()));
    EXPECT_EQ(image.substr(24 * 160, 4), std::string(" \x4E" "U\x4E", 4));
    // The door took the host out of the path for the line and put it back.
    EXPECT_TRUE(console.InPath());
  }
  // Detached again: the crt is back on its own sink.
  crt.GotoXY(9, 1);
  crt.Write("X");
  crt.Flush();
  EXPECT_EQ(terminal.last.At(9, 1).ch, 'X');
}

TEST_F(LauncherFiles, TheDropFilesLineSpeedReachesTheDoorForASerialCaller) {
  struct Case {
    launcher::CommType comm;
    long baud;
    std::int32_t speed;
  };
  const Case cases[] = {
      {launcher::CommType::kSerial, 2400, 2400},
      {launcher::CommType::kSerial, 0, 0},
      {launcher::CommType::kSerial, -2400, 0},
      {launcher::CommType::kTelnet, 38400, 0},  // the host's own figure: the caller may be faster
      {launcher::CommType::kLocal, 2400, 0},    // the sysop at the board: no line to pace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.comm)) + " at " + std::to_string(c.baud));
    drop.commType = c.comm;
    drop.baud = c.baud;
    ASSERT_EQ(Write(3).error, "");
    EXPECT_EQ(caller.lineSpeed, c.speed);
    EXPECT_EQ(host::Door32SourceFrom(host::EncodeCaller(caller).c_str())->Read(host::HostRead::sessionStart).lineSpeed, c.speed);
  }
}
