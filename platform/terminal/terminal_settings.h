#pragma once
// What the caller's terminal and line are configured by, as a program's main
// reads them (ReadTerminalSettings) and hands them to its Terminal.
#include <array>
#include <string>

#include "platform/pc/pc_settings.h"

namespace dialdex::platform {

struct TerminalSettings {
  std::string lineFd;   // DIALDEX_LINE_FD: the caller's socket the launcher passed
  std::string term;     // TERM: the terminal type on stdio
  std::string charset;  // DIALDEX_CHARSET: cp437, utf8, terminal, or "" for the locale's
  std::string lcAll, lcCtype, lang;  // LC_ALL, LC_CTYPE, LANG
  // The first of them that is set.
  const std::string& Locale() const { return !lcAll.empty() ? lcAll : !lcCtype.empty() ? lcCtype : lang; }
  std::string lineBps;  // DIALDEX_LINE_BPS: the line's speed as the host gives it
  std::string probe;    // DIALDEX_TERMINAL_PROBE: "off" asks the terminal nothing
};

inline constexpr std::array<const char*, 8> kTerminalVariables = {
    "DIALDEX_LINE_FD", "TERM", "DIALDEX_CHARSET", "LC_ALL", "LC_CTYPE", "LANG", "DIALDEX_LINE_BPS",
    "DIALDEX_TERMINAL_PROBE"};

TerminalSettings ReadTerminalSettings(const EnvironmentLookup& lookup);

}  // namespace dialdex::platform
