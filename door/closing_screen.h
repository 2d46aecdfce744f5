#pragma once
#include "platform/terminal/crt.h"

namespace dialdex::door {

// The note box the door leaves on the screen, then 400 ms and the cursor at
// column 1, row 10.
void ShowClosingScreen(platform::Crt& crt);

}  // namespace dialdex::door
