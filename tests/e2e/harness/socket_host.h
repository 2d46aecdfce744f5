#pragma once
// A BBS host that hands the door the caller's socket: it listens on a free
// port of 127.0.0.1, accepts one caller, and starts dialdex-session with the
// accepted socket's descriptor on DOOR32.SYS line 2 (comm type 2) and stdio
// on /dev/null. Or inetd: a program with the socket as its stdio. And a free
// port for a server of the test's own.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace dialdex::e2e {

struct SocketSession {
  std::string dropFile;    // written by the host: "2", the descriptor, then door32Tail
  std::string door32Tail;  // lines 3 to 11 of DOOR32.SYS, each with its line end
  std::string node = "1";
  std::string dataDir;
  std::vector<std::pair<std::string, std::string>> env;  // added to the test's own
};

// A port of 127.0.0.1 that nothing uses: the kernel's pick for a socket
// bound and closed at once. -1 when there is none.
int FreeLoopbackPort();

class SocketHost {
 public:
  SocketHost();   // listening
  ~SocketHost();  // ends a session still running, and reaps it
  SocketHost(const SocketHost&) = delete;
  SocketHost& operator=(const SocketHost&) = delete;

  int Port() const { return port_; }
  // Accepts the next caller within timeoutMs and starts the session on its
  // socket; the host keeps no copy of it. False on time-out.
  bool AcceptAndStart(const SocketSession& session, int timeoutMs = 20000);
  // As inetd: runs argv with the accepted socket as its stdin, stdout and
  // stderr, and the test's environment.
  bool AcceptAndRun(const std::vector<std::string>& argv, int timeoutMs = 20000);
  // The session's exit code; -1 on time-out; 128+signal when it was killed.
  int WaitExit(int timeoutMs = 20000);
  std::string Stderr() const;  // what the launcher and the door wrote there

 private:
  int Accept(int timeoutMs);
  // Forks and execs args on the socket (closed here afterwards).
  bool Start(int sock, std::vector<std::string> args, const std::vector<std::pair<std::string, std::string>>& env,
             bool asStdio);

  int listener_ = -1;
  int port_ = -1;
  pid_t pid_ = -1;
  test_support::TempDir temp_{"e2e-host"};
  std::string errFile_ = temp_ / "stderr";
};

}  // namespace dialdex::e2e
