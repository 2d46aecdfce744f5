#pragma once
// Program end. Whatever ends the program with an exit code calls Halt; the
// exit steps (closing files, restoring the terminal, flushing the screen) are
// destructors that run while HaltSignal unwinds to main or to a test harness.
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc/dos_file.h"

namespace dialdex::platform {

struct HaltSignal {
  int code;
};

[[noreturn]] void Halt(int code);

// A run-time I/O error: one line on stderr naming the operation and the file,
// then Halt with the DOS/run-time error code as exit code. A refused name's
// reason goes on the line, so the sysop can find it.
[[noreturn]] void RunError(const DosResult& error, std::string_view operation, std::string_view file);
// The same with the reason for a refusal the program made itself.
[[noreturn]] void RunError(int code, std::string_view operation, std::string_view file, std::string_view why);

// Called just before a run-time error's line goes out: the program brings the
// caller's screen up to date there, so that nothing it still had to paint
// (all of it, after a child program) goes over the line afterwards. Empty: none.
void SetRunErrorPrelude(std::function<void()> prelude);

// The text DOS and the run time give an error code ("file not found", ...).
std::string_view DosErrorText(int code);
// "file not found", "access denied (a FIFO)", ...: the result as a line's end.
std::string DescribeResult(const DosResult& result);

}  // namespace dialdex::platform
