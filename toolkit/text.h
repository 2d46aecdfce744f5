#pragma once
// Case, number and file helpers shared by both programs.
#include <cstdint>
#include <string>
#include <string_view>

namespace dialdex::toolkit {

std::string UpperCase(std::string_view text);  // a-z only
std::string LowerCase(std::string_view text);  // A-Z only
std::string IntToText(std::int32_t value);
// Leading blanks, optional sign, decimal or $hex; anything else (a trailing
// blank included) makes the text bad and gives 0. Low 16 bits, signed.
std::int16_t TextToInt(std::string_view text);
// A directory search with every attribute: directories count as found.
bool FileExists(std::string_view dosName);

}  // namespace dialdex::toolkit
