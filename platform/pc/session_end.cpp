/*
 * Keeps one end reason for the whole process: the first one noted stays until it is forgotten, and
 * it outranks whatever the exit code would say.
 */
#include "platform/pc/session_end.h"

#include <optional>

namespace dialdex::platform {
namespace {

std::optional<EndReason>& Noted() {
  static std::optional<EndReason> reason;
  return reason;
}

}  // namespace

void NoteEndReason(EndReason reason) {
  if (!Noted()) Noted() = reason;
}

void ForgetEndReason() { Noted().reset(); }

EndReason SessionEndReason(int exitCode) {
  if (Noted()) return *Noted();
  if (exitCode == 0) return EndReason::kQuit;
  return exitCode == 1 ? EndReason::kHangUp : EndReason::kError;
}

std::string_view EndReasonWords(EndReason reason) {
  switch (reason) {
    case EndReason::kQuit: return "quit";
    case EndReason::kHangUp: return "hang-up";
    case EndReason::kTimeLimit: return "time limit";
    case EndReason::kIdle: return "idle";
    case EndReason::kRefused: return "refused";
    case EndReason::kError: return "error";
  }
  // Reached only by a value that is none of the enumerators, since every case above returns.
  return "error";
}

}  // namespace dialdex::platform
