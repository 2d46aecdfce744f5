#pragma once
// The exit code a program step ends the program with, by the Halt it raises
// on the way out; -1 when it returns instead.
#include <utility>

#include "platform/pc/halt.h"

namespace dialdex::test_support {

template <typename F>
int ExitCodeOf(F&& body) {
  try {
    std::forward<F>(body)();
  } catch (const platform::HaltSignal& h) {
    return h.code;
  }
  return -1;
}

}  // namespace dialdex::test_support
