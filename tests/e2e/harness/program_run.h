#pragma once
// A program run beside the test rather than on a pty: its standard input
// /dev/null, its output caught in files or a pipe.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace dialdex::e2e {

// How a program ended (128+signal when a signal ended it; -1 when it could
// not be started) and what it wrote on stdout and stderr.
struct ProgramRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Starts args (args[0] a path, or a name looked up on PATH) in cwd, stdout
// to the file out and stderr to the file err, in the test's environment with
// `env` laid over it (an empty value removes the variable). The child's pid,
// or -1; the caller reaps it.
pid_t SpawnWithOutputTo(const std::vector<std::string>& args, const std::string& cwd, const std::string& out,
                        const std::string& err, const std::map<std::string, std::string>& env = {});

// The same, to its end.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                      const std::map<std::string, std::string>& env = {});

// sh -c command, its stderr with its stdout: the exit code (-1 when it did
// not exit) and the output.
struct ShellOutput {
  int code = -1;
  std::string out;
};
ShellOutput RunShell(const std::string& command);

}  // namespace dialdex::e2e
