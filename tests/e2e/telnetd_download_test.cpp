// The List command's Zmodem download behind inetutils telnetd, called with
// dialdex-call, many times over while the machine is busy: every one
// arrives. Each node script waits a little before it starts the launcher, as
// a loaded machine makes it, so that telnetd always decides on BINARY while
// the pty is still cooked and takes it back (WONT BINARY); the caller must
// ask for it again, or every download breaks on telnetd's CR NUL.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/demo_board.h"
#include "e2e/harness/pty_session.h"
#include "e2e/harness/socket_host.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 5;          // callers at once, each on a node of its own
constexpr int kCallsPerSlot = 10;  // one after the other
const char* kDoor32 = "2\r\n0\r\n38400\r\nTEST HOST 1.0\r\n7\r\nAnn Real\r\nANN CALLER\r\n20\r\n45\r\n1\r\n1\r\n";

// Busy loops, one a core, for as long as the object lives.
class Load {
 public:
  Load() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Load() {
    for (pid_t p : pids_) ::kill(p, SIGKILL);
    for (pid_t p : pids_) ::waitpid(p, nullptr, 0);
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::vector<pid_t> pids_;
};

struct Slot {
  std::string board, inbox;
  int port = -1;
  std::unique_ptr<PtySession> server;
  int arrived = 0;
  std::string failures;
};

// One call: the list packed with ZIP and sent by Zmodem, then Quit. "" when
// the archive arrived whole, else what went wrong.
std::string OneDownload(Slot& slot, int call) {
  const std::string inbox = slot.inbox + "/" + std::to_string(call);
  fs::create_directories(inbox);
  PtySession s(LaunchOptions{TELNET_CALLER,
                             {"--receive-dir", inbox, "--terminal-type", "ANSI", "127.0.0.1", std::to_string(slot.port)},
                             inbox,
                             {}});
  if (!s.WaitForRow(23, "Press Any Key...", 60000)) return "no welcome screen\n" + s.Dump();
  s.Send("\r");
  if (!s.WaitForRow(23, "Command:", 60000)) return "no command bar\n" + s.Dump();
  s.Send("l");
  if (!s.WaitForRow(23, "Packing Method Selection: ", 60000)) return "no packing bar\n" + s.Dump();
  s.Send("z");
  if (!s.WaitForRow(23, "Transfer Protocol Selection: ", 60000)) return "no protocol bar\n" + s.Dump();
  s.Send("z");
  const std::string log = inbox + "/rz.log";
  std::string rz;
  for (int i = 0; i < 1200 && rz.find("rz exit") == std::string::npos; ++i) {
    if (fs::exists(log)) rz = ReadFile(log);
    if (rz.find("rz exit") == std::string::npos) s.Pump(100);
  }
  if (rz.find("rz exit 0") == std::string::npos) return "rz: " + rz;
  if (!s.WaitForRow(23, "Command:", 60000)) return "no command bar after the transfer\n" + s.Dump();
  if (ReadFile(inbox + "/BBSLIST.ZIP") != ReadFile(slot.board + "/BBSLIST.ZIP")) return "the archive arrived changed";
  s.Send("q");
  if (!s.WaitForText("quit?", 30000)) return "no quit question\n" + s.Dump();
  s.Send("y");
  if (!s.WaitForText("Connection closed", 30000)) return "the call did not end\n" + s.Dump();
  return "";
}

TEST(TelnetdDownload, EveryDownloadArrivesOnABusyMachine) {
  const char* telnetd = "/usr/sbin/telnetd";
  const char* socat = "/usr/bin/socat";
  for (const char* p : {telnetd, socat, "/usr/bin/rz", "/usr/bin/sz", "/usr/bin/zip"})
    if (access(p, X_OK) != 0) GTEST_SKIP() << p << " is not installed";
  const test_support::TempDir temp{"e2e"};
  InstallAdapters(temp.Path() + "/ADAPTERS");

  std::vector<Slot> slots(kSlots);
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[static_cast<std::size_t>(i)];
    slot.board = temp.Path() + "/board" + std::to_string(i);
    slot.inbox = temp.Path() + "/inbox" + std::to_string(i);
    fs::create_directories(slot.board);
    CopyDemoBoard(slot.board);
    WriteFile(slot.board + "/DOOR32.SYS", kDoor32);
    // telnetd clears the environment; the charset is CP437, as for a BBS
    // terminal, and the PATH the tools are on is the script's. On every
    // other node the sysop calls the line clean: the driver sends control
    // bytes as they are, which only BINARY both ways carries.
    const std::string node = slot.board + "/node.sh";
    WriteFile(node, "#!/bin/sh\ncd '" + slot.board + "' || exit 1\nsleep 0.3\n" +
                        (i % 2 == 0 ? "export DIALDEX_CLEAN_LINE=yes\n" : "") +
                        "PATH=/usr/bin:/bin exec '" DIALDEX_BIN_DIR "/dialdex-session' '" + slot.board +
                        "/DOOR32.SYS' 1 '" + slot.board + "'\n");
    ::chmod(node.c_str(), 0755);
    slot.port = FreeLoopbackPort();
    ASSERT_GT(slot.port, 0);
    slot.server = std::make_unique<PtySession>(
        LaunchOptions{socat,
                      {"-d", "-d", "TCP-LISTEN:" + std::to_string(slot.port) + ",bind=127.0.0.1,reuseaddr,fork",
                       std::string("EXEC:") + telnetd + " -h -E " + node + ",nofork"},
                      slot.board,
                      {}});
    ASSERT_TRUE(slot.server->WaitForText("listening on")) << slot.server->Dump();
  }

  const auto start = std::chrono::steady_clock::now();
  {
    const Load load;
    std::vector<std::thread> callers;
    for (Slot& slot : slots) {
      callers.emplace_back([&slot] {
        for (int call = 0; call < kCallsPerSlot; ++call) {
          const std::string why = OneDownload(slot, call);
          if (why.empty()) ++slot.arrived;
          else slot.failures += "call " + std::to_string(call) + ": " + why + "\n";
        }
      });
    }
    for (std::thread& t : callers) t.join();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int arrived = 0;
  for (const Slot& slot : slots) {
    arrived += slot.arrived;
    EXPECT_EQ(slot.failures, "");
  }
  std::printf("%d of %d downloads arrived behind telnetd in %.1f s, %ld busy loops beside them\n", arrived,
              kSlots * kCallsPerSlot, seconds, ::sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_EQ(arrived, kSlots * kCallsPerSlot);
}

}  // namespace
}  // namespace dialdex::e2e
