#pragma once
// Case, number and file helpers shared by both programs.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/ascii_case.h"

namespace dialdex::toolkit {

// ASCII letters only, as the file layer matches names.
using platform::LowerCase;
using platform::UpperCase;

// Without the blanks around it; empty when it is all blanks.
std::string_view TrimBlanks(std::string_view text);

std::string IntToText(std::int32_t value);
// Leading blanks, optional sign, decimal or $hex; anything else (a trailing
// blank included) makes the text bad and gives 0. Low 16 bits, signed.
std::int16_t TextToInt(std::string_view text);
// A directory search with every attribute: directories count as found.
bool FileExists(std::string_view dosName);

}  // namespace dialdex::toolkit
