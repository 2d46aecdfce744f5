#pragma once
#include <array>
#include <string>

#include "platform/terminal/crt.h"

namespace dialdex::door {

// The door's name in tall letters of single-line box characters (CP437):
// eight lines of 79 characters, each beginning with a blank.
const std::array<std::string, 8>& WelcomeLogo();

// Draws the welcome screen and leaves the cursor after "Press Any Key..." on
// row 23; the caller reads the key.
void ShowWelcomeScreen(platform::Crt& crt);

}  // namespace dialdex::door
