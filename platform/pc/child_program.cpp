#include "platform/pc/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/dos_file.h"
#include "platform/pc/sysop_log.h"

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

// The child's environment is the one its program built for it, never what
// the program inherited. Children that look for their helpers on PATH fail
// or crash without one: a missing or empty PATH is the system's usual one.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& given) {
  std::vector<std::string> env;
  bool hasPath = false;
  for (const std::string& g : given) {
    if (g == "PATH=") continue;  // an empty PATH is no PATH
    if (g.starts_with("PATH=")) hasPath = true;
    env.push_back(g);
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

// A relative program name, made to hold from another working directory.
std::string FromHere(const std::string& hostPath) {
  if (hostPath.starts_with('/')) return hostPath;
  std::string here(PATH_MAX, '\0');
  if (getcwd(here.data(), here.size()) == nullptr) return hostPath;
  here.resize(std::char_traits<char>::length(here.c_str()));
  return here + "/" + hostPath;
}

}  // namespace

bool TerminalHandOver::RelayChildLine(int timeoutMs) {
  // The child has the caller's line itself: nothing to pass on.
  poll(nullptr, 0, timeoutMs);
  return true;
}

namespace {

constexpr int kWatchMs = 50;

// No terminal to hand over: only the waiting.
class NoHandOver : public TerminalHandOver {
 public:
  void Suspend() override {}
  void Resume() override {}
};

// While the child runs it owns the caller's terminal (when the door is in
// the terminal's foreground), so that its reads and the terminal's Ctrl-C
// reach it and not the door.
class ForegroundHandOver {
 public:
  ForegroundHandOver(bool wanted) : active_(wanted && isatty(0) == 1 && tcgetpgrp(0) == getpgrp()) {}
  bool Active() const { return active_; }
  void GiveTo(pid_t group) const {
    if (active_) SetForeground(group);
  }
  ~ForegroundHandOver() {
    if (active_) SetForeground(getpgrp());
  }
  ForegroundHandOver(const ForegroundHandOver&) = delete;
  ForegroundHandOver& operator=(const ForegroundHandOver&) = delete;

  // From a background group tcsetpgrp would stop us with SIGTTOU.
  static void SetForeground(pid_t group) {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    tcsetpgrp(0, group);
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

 private:
  bool active_;
};

int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// Reaps the child when it has ended; true once it has.
bool Reaped(pid_t pid, int* raw) {
  pid_t got;
  do {
    got = waitpid(pid, raw, WNOHANG);
  } while (got < 0 && errno == EINTR);
  return got == pid || (got < 0 && errno == ECHILD);
}

// Ends the child's whole group, politely first. Each step waits until the
// group is gone or the grace time has passed.
void EndGroup(pid_t pid, bool* reaped, int* raw) {
  for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
    if (kill(-pid, sig) != 0 && errno == ESRCH) break;
    if (sig == SIGHUP) kill(-pid, SIGCONT);  // a stopped child could not see it
    const auto until = std::chrono::steady_clock::now() + kChildEndGrace;
    bool gone = false;
    while (std::chrono::steady_clock::now() < until) {
      if (!*reaped) *reaped = Reaped(pid, raw);
      if (*reaped && kill(-pid, 0) != 0 && errno == ESRCH) {
        gone = true;
        break;
      }
      poll(nullptr, 0, 20);
    }
    if (gone) break;
  }
  if (!*reaped) {
    pid_t got;
    do {
      got = waitpid(pid, raw, 0);
    } while (got < 0 && errno == EINTR);
    *reaped = true;
  }
}

std::string SignalName(int sig) {
  const char* abbrev = sigabbrev_np(sig);
  return abbrev != nullptr ? std::string("SIG") + abbrev : std::to_string(sig);
}

void LogOutcome(const std::string& program, const ChildOutcome& outcome, bool started, int raw,
                std::optional<std::chrono::milliseconds> quietBound = std::nullopt) {
  std::string line = "child " + program;
  switch (outcome.end) {
    case ChildEnd::kHangUp: line += " ended: the caller hung up"; break;
    case ChildEnd::kTimeLimit: line += " ended: the caller's time ran out"; break;
    case ChildEnd::kStalled: {
      const auto ms = quietBound ? quietBound->count() : 0;
      line += " ended: nothing passed on the caller's line for " +
              (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
      break;
    }
    case ChildEnd::kExited:
      // An exit status, or none for a child not started, is the caller's to
      // tell in its own words (what failed, and what it meant): one line.
      if (!started || !WIFSIGNALED(raw)) return;
      line += " killed by " + SignalName(WTERMSIG(raw));
      break;
  }
  LogEvent(line);
}

}  // namespace

int RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal) {
  return RunChildProgram(dosPath, commandTail, terminal, std::nullopt).status;
}

ChildOutcome RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal,
                             std::optional<std::chrono::steady_clock::time_point> deadline, int workDir,
                             std::optional<std::chrono::milliseconds> quietBound) {
  return RunChildProgram(dosPath, commandTail, terminal, deadline, workDir, quietBound, {});
}

ChildOutcome RunChildProgram(std::string_view dosPath, std::string_view commandTail, TerminalHandOver* terminal,
                             std::optional<std::chrono::steady_clock::time_point> deadline, int workDir,
                             std::optional<std::chrono::milliseconds> quietBound,
                             const std::vector<std::string>& environment) {
  if (dosPath.size() > kMaxPath) dosPath = dosPath.substr(0, kMaxPath);
  if (commandTail.size() > kMaxTail) commandTail = commandTail.substr(0, kMaxTail);

  ChildOutcome outcome;
  ResolvedName resolved = ResolveDosName(dosPath);
  if (resolved.error != 0) {
    LogOutcome(std::string(dosPath), outcome, false, 0);
    return outcome;
  }

  std::vector<std::string> args;
  args.push_back(workDir >= 0 ? FromHere(resolved.hostPath) : resolved.hostPath);
  for (std::string& w : SplitAtBlanks(commandTail)) args.push_back(std::move(w));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ChildEnvironment(environment);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  NoHandOver quietLine;
  TerminalHandOver* line = terminal != nullptr ? terminal : &quietLine;
  if (terminal) terminal->Suspend();
  std::fflush(nullptr);
  bool started = false;
  int raw = 0;
  {
    WaitQuietly quiet;
    const int childLine = line->ChildLine();
    ForegroundHandOver foreground(childLine < 0);
    int startPipe[2] = {-1, -1};
    if (pipe2(startPipe, O_CLOEXEC) != 0) startPipe[0] = startPipe[1] = -1;
    const int childOutput = childLine >= 0 ? line->ChildOutput() : -1;
    pid_t pid = fork();
    if (pid == 0) {
      if (childLine >= 0 && isatty(childLine) == 1) {
        // A line of its own: the child's terminal, with a session around it.
        setsid();
        ioctl(childLine, TIOCSCTTY, 0);
      } else {
        setpgid(0, 0);
        if (foreground.Active()) ForegroundHandOver::SetForeground(getpid());
      }
      if (childLine >= 0) {
        dup2(childLine, 0);
        dup2(childOutput >= 0 ? childOutput : childLine, 1);
        dup2(childOutput >= 0 ? childOutput : childLine, 2);
      }
      ResetChildState();
      if (workDir < 0 || fchdir(workDir) == 0) execve(argv[0], argv.data(), envp.data());
      int err = errno;
      if (startPipe[1] >= 0) (void)!write(startPipe[1], &err, sizeof err);
      _exit(127);
    }
    if (pid > 0) {
      // Both sides set the group, so neither order of running can miss it.
      setpgid(pid, pid);
      foreground.GiveTo(pid);
    }
    if (startPipe[1] >= 0) close(startPipe[1]);
    started = pid > 0;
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
      bool reaped = false;
      for (;;) {
        if ((reaped = Reaped(pid, &raw))) break;
        const bool lineUp = line->RelayChildLine(kWatchMs);
        const auto now = std::chrono::steady_clock::now();
        const auto lastByte = quietBound ? line->LastChildByte() : std::nullopt;
        if (!lineUp) {
          outcome.end = ChildEnd::kHangUp;
        } else if (deadline && now >= *deadline) {
          outcome.end = ChildEnd::kTimeLimit;
        } else if (lastByte && now - *lastByte >= *quietBound) {
          outcome.end = ChildEnd::kStalled;
        } else {
          continue;
        }
        EndGroup(pid, &reaped, &raw);
        break;
      }
      if (started) outcome.status = StatusOf(raw);
    }
  }
  if (terminal) terminal->Resume();
  LogOutcome(resolved.hostPath, outcome, started, raw, quietBound);
  return outcome;
}

}  // namespace dialdex::platform
