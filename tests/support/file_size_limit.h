#pragma once
// A full disk as a test can have one: `body` runs in a child process whose
// files may not grow past `bytes` (SIGXFSZ ignored, so a write past it comes
// back short) and exits with what body returns. The child's wait status, or
// -1 when no child could be made.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dialdex::test_support {

template <typename Body>
int WaitStatusUnderFileSizeLimit(rlim_t bytes, Body&& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(body());
  }
  int status = 0;
  return waitpid(child, &status, 0) == child ? status : -1;
}

}  // namespace dialdex::test_support
