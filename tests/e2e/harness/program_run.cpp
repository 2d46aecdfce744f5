/*
 * Runs programs without a terminal and collects their exit code and output. RunProgram has
 * SpawnWithOutputTo send the output to two scratch files, waits for the child and then reads the
 * files back. RunShell reads a pipe to its end instead, and only then takes the status.
 */
#include "e2e/harness/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "e2e/harness/pty_session.h"
#include "support/temp_dir.h"

extern char** environ;

namespace dialdex::e2e {

pid_t SpawnWithOutputTo(const std::vector<std::string>& args, const std::string& cwd, const std::string& out,
                        const std::string& err, const std::map<std::string, std::string>& env) {
  // The spawn call wants pointers to writable text, hence the copy; argvText must not change while
  // argv points into it.
  std::vector<std::string> argvText = args;
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // A name in env is skipped here and added below only with a value, so an override replaces the
    // inherited entry and an empty one removes it.
    if (!env.contains(entry.substr(0, entry.find('=')))) envText.push_back(entry);
  }
  for (const auto& [name, value] : env)
    if (!value.empty()) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they were added, so relative out and err paths are taken from the
  // test's directory and not from cwd.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  // The error comes back as the result, and pid is not to be relied on after one, so it is set to
  // -1 again.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                      const std::map<std::string, std::string>& env) {
  const test_support::TempDir scratch("e2e");
  ProgramRun run;
  const pid_t pid = SpawnWithOutputTo(args, cwd, scratch / "out", scratch / "err", env);
  if (pid > 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  run.out = ReadFile(scratch / "out");
  run.err = ReadFile(scratch / "err");
  return run;
}

ShellOutput RunShell(const std::string& command) {
  ShellOutput r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) r.out += buf;
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace dialdex::e2e
