#pragma once
// The caller's side of a file transfer: a receiving program (lrzsz rz, rb or
// rx) connected to the line of a PtySession, as a terminal program hands the
// line to its protocol engine. While the program's transfer driver (its child)
// runs, the bytes on the line go to the receiver and back, not to the
// session's screen; what the program sends after it has reaped the driver is
// left for the session.
#include <string>
#include <vector>

#include "e2e/harness/pty_session.h"

namespace dialdex::e2e {

struct ReceiveResult {
  int exitCode = -1;  // -1: time-out (the receiver was killed)
  std::string log;    // what the receiver wrote on stderr
};

// Runs argv (argv[0] looked up on PATH) in directory dir until it ends.
// Do not use the session while this runs.
ReceiveResult ReceiveOverLine(PtySession& session, const std::vector<std::string>& argv, const std::string& dir,
                              int timeoutMs = 60000);

}  // namespace dialdex::e2e
