/*
 * Ends the program by throwing, after turning an I/O error into one readable line. RunError
 * composes the line, runs the installed prelude, prints and logs the line, notes the end reason
 * and throws last, so it never returns to its caller. The prelude is the only state kept here
 * between calls.
 */
#include "platform/pc/halt.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/pc/dos_file.h"
#include "platform/pc/log_text.h"
#include "platform/pc/session_end.h"
#include "platform/pc/sysop_log.h"

namespace dialdex::platform {

namespace {
// Built on first use, so even another file's static initialiser can set it.
std::function<void()>& Prelude() {
  static std::function<void()> prelude;
  return prelude;
}
}  // namespace

// HaltSignal has no base class: a catch of std::exception lets it pass, and a catch (...) must
// rethrow it or the program carries on.
void Halt(int code) { throw HaltSignal{code}; }

void SetRunErrorPrelude(std::function<void()> prelude) { Prelude() = std::move(prelude); }

std::string_view DosErrorText(int code) {
  switch (code) {
    case 1: return "invalid function";
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 6: return "invalid handle";
    case 12: return "invalid file access code";
    case 15: return "invalid drive";
    case 18: return "no more files";
    case 33: return "lock violation";
    case 36: return "sharing buffer overflow";
    case 100: return "disk read error (read past end of file)";
    case 101: return "disk write error (disk full or short write)";
    case 102: return "file not assigned";
    case 103: return "file not open";
    case 104: return "file not open for input";
    case 105: return "file not open for output";
    case 106: return "invalid numeric format";
    // Unlisted codes, 0 included, share this text; RunError's line still shows the number.
    default: return "I/O error";
  }
}

std::string DescribeResult(const DosResult& result) {
  std::string text(DosErrorText(result.Code()));
  if (!result.Why().empty()) text += " (" + result.Why() + ")";
  return text;
}

void RunError(const DosResult& error, std::string_view operation, std::string_view file) {
  const int code = error.Code();
  // A name refused under the link rule says why, so the sysop can find it.
  // A file's name may come from a list someone sent: shown, never acted on.
  const std::string line = "run-time error " + std::to_string(code) + ": " + std::string(operation) + " " +
                           VisibleUtf8(file) + ": " + VisibleUtf8(DescribeResult(error));
  // The line is already a finished copy, so the prelude cannot change it, but a prelude that
  // throws keeps it from being printed and logged.
  if (Prelude()) Prelude()();
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  LogEvent(line);
  NoteEndReason(EndReason::kError);
  Halt(code);
}

void RunError(int code, std::string_view operation, std::string_view file, std::string_view why) {
  RunError(DosResult(code, std::string(why)), operation, file);
}

}  // namespace dialdex::platform
