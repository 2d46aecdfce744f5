#pragma once
// Why a session ended, in words for the sysop log. Exit codes alone cannot
// tell a hang-up from a refusal (both 1), so the places that end a session
// for a reason of their own note it before they halt.
#include <string_view>

namespace dialdex::platform {

enum class EndReason { kQuit, kHangUp, kTimeLimit, kIdle, kRefused, kError };

// The first reason noted stands: what follows is only the way out.
void NoteEndReason(EndReason reason);

// The reason noted, else the one the exit code means (0 quit, 1 hang-up,
// anything else an error).
EndReason SessionEndReason(int exitCode);

std::string_view EndReasonWords(EndReason reason);

// For tests: forget the reason noted.
void ForgetEndReason();

}  // namespace dialdex::platform
