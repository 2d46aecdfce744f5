#include "platform/pc/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc/dos_file.h"

extern char** environ;

namespace dialdex::platform {
namespace {

constexpr std::size_t kMaxPath = 79;
constexpr std::size_t kMaxTail = 126;

std::vector<std::string> SplitAtBlanks(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && tail[i] == ' ') ++i;
    std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ') ++i;
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

// The door's environment for the child. A host that clears the environment
// (telnetd does) leaves no PATH, and children that look for their helpers on
// it then fail or crash: they get the system's usual one.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  bool hasPath = false;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.starts_with("PATH=")) {
      if (entry.size() == 5) continue;  // an empty PATH is no PATH
      hasPath = true;
    }
    env.emplace_back(entry);
  }
  if (!hasPath) env.emplace_back(std::string("PATH=") + kChildDefaultPath);
  return env;
}

// In the child, before exec: the signal handling a freshly started program
// expects, and none of the door's open files.
void ResetChildState() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Close on exec rather than now: the pipe that reports a failed start must
  // stay open until execv.
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

// The door only waits while its child runs: a Ctrl-C or Ctrl-\ from the
// terminal (now in its original mode) is for the child, and a hang-up ends
// the child, after which the door sees it on the line and ends through its
// exit steps. So a signal that would kill the door outright is ignored for
// the wait; one the door handles itself (the terminal's end-of-call
// handlers) keeps its handler.
class WaitQuietly {
 public:
  WaitQuietly() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_DFL) continue;
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(kSignals[i], &ignore, nullptr);
      changed_[i] = true;
    }
  }
  ~WaitQuietly() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      if (changed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
    }
  }
  WaitQuietly(const WaitQuietly&) = delete;
  WaitQuietly& operator=(const WaitQuietly&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGQUIT, SIGHUP};
  std::array<struct sigaction, 3> old_{};
  std::array<bool, 3> changed_{};
};

// While the child has a line of its own, the door passes its bytes on. A
// caller gone ends the child: hang-up first, then for good.
pid_t WaitRelaying(pid_t pid, int& raw, TerminalHandOver& terminal) {
  int hangUpRounds = -1;  // rounds of 50 ms since the caller went
  for (;;) {
    pid_t got = waitpid(pid, &raw, WNOHANG);
    if (got != 0 && !(got < 0 && errno == EINTR)) return got;
    if (hangUpRounds < 0) {
      if (!terminal.RelayChildLine(50)) {
        hangUpRounds = 0;
        kill(pid, SIGHUP);
      }
      continue;
    }
    poll(nullptr, 0, 50);
    if (++hangUpRounds == 40) kill(pid, SIGKILL);
  }
}

}  // namespace

bool TerminalHandOver::RelayChildLine(int timeoutMs) {
  // The child has the caller's line itself: nothing to pass on.
  poll(nullptr, 0, timeoutMs);
  return true;
}

int RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal) {
  if (dosPath.size() > kMaxPath) dosPath = dosPath.substr(0, kMaxPath);
  if (commandTail.size() > kMaxTail) commandTail = commandTail.substr(0, kMaxTail);

  ResolvedName resolved = ResolveDosName(dosPath);
  if (resolved.error != 0) return -1;

  std::vector<std::string> args;
  args.push_back(resolved.hostPath);
  for (std::string& w : SplitAtBlanks(commandTail)) args.push_back(std::move(w));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  if (terminal) terminal->Suspend();
  std::fflush(nullptr);
  int status = -1;
  {
    WaitQuietly quiet;
    int startPipe[2] = {-1, -1};
    if (pipe2(startPipe, O_CLOEXEC) != 0) startPipe[0] = startPipe[1] = -1;
    const int childLine = terminal ? terminal->ChildLine() : -1;
    const int childOutput = terminal && childLine >= 0 ? terminal->ChildOutput() : -1;
    pid_t pid = fork();
    if (pid == 0) {
      if (childLine >= 0) {
        dup2(childLine, 0);
        dup2(childOutput >= 0 ? childOutput : childLine, 1);
        dup2(childOutput >= 0 ? childOutput : childLine, 2);
      }
      ResetChildState();
      execve(argv[0], argv.data(), envp.data());
      int err = errno;
      if (startPipe[1] >= 0) (void)!write(startPipe[1], &err, sizeof err);
      _exit(127);
    }
    if (startPipe[1] >= 0) close(startPipe[1]);
    bool started = pid > 0;
    if (started && startPipe[0] >= 0) {
      int err = 0;
      ssize_t n;
      do {
        n = read(startPipe[0], &err, sizeof err);
      } while (n < 0 && errno == EINTR);
      started = n <= 0;  // end of file: execv succeeded
    }
    if (startPipe[0] >= 0) close(startPipe[0]);
    if (pid > 0) {
      int raw = 0;
      pid_t got;
      if (childLine >= 0) {
        got = WaitRelaying(pid, raw, *terminal);
      } else {
        do {
          got = waitpid(pid, &raw, 0);
        } while (got < 0 && errno == EINTR);
      }
      if (got == pid && started) {
        if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
        else if (WIFSIGNALED(raw)) status = 128 + WTERMSIG(raw);
      }
    }
  }
  if (terminal) terminal->Resume();
  return status;
}

}  // namespace dialdex::platform
