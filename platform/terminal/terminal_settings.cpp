/*
 * Fetches each terminal variable through the caller's lookup and keeps it as text, neither parsed
 * nor checked here.
 */
#include "platform/terminal/terminal_settings.h"

namespace dialdex::platform {

TerminalSettings ReadTerminalSettings(const EnvironmentLookup& lookup) {
  TerminalSettings s;
  s.lineFd = Variable(lookup, "DIALDEX_LINE_FD");
  s.term = Variable(lookup, "TERM");
  s.charset = Variable(lookup, "DIALDEX_CHARSET");
  // Kept apart for Locale(): with LC_ALL empty and LC_CTYPE "C", LANG is ignored.
  s.lcAll = Variable(lookup, "LC_ALL");
  s.lcCtype = Variable(lookup, "LC_CTYPE");
  s.lang = Variable(lookup, "LANG");
  s.lineBps = Variable(lookup, "DIALDEX_LINE_BPS");
  s.probe = Variable(lookup, "DIALDEX_TERMINAL_PROBE");
  return s;
}

}  // namespace dialdex::platform
