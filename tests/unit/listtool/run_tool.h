/*
 * Calls RunListTool in the test's own process with string streams for its input and output, and
 * hands back what it wrote with its exit code.
 */
#pragma once
// dialdex-list run in-process, its output and exit code caught.
#include <sstream>
#include <string>
#include <vector>

#include "listtool/list_tool.h"
#include "support/exit_code.h"

namespace dialdex::listtool::testing {

struct ToolRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline ToolRun RunTool(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "dialdex-list");
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the tool has
  // run.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::istringstream in(input);
  std::ostringstream out, err;
  ToolRun run;
  int returned = -1;
  const int halted =
      test_support::ExitCodeOf([&] { returned = RunListTool(static_cast<int>(args.size()), argv.data(), in, out, err); });
  // -1 from ExitCodeOf means that the call came back normally, and its return value counts; any
  // other value is the code the tool ended with.
  run.code = halted == -1 ? returned : halted;
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace dialdex::listtool::testing
