/*
 * Builds the caller's status row as one string and works out the minutes between two clock times.
 * Fields are appended left to right and padded to set columns, so their order matters, and the cut
 * to the row's width comes last.
 */
#include "host/status_line.h"

namespace dialdex::host {

namespace {

void PadTo(std::string& line, std::size_t width) {
  if (line.size() < width) line.append(width - line.size(), ' ');
}

std::string RightAligned(int value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

std::string BuildStatusLine(const CallerInfo& v) {
  std::string line = " User: " + v.name;
  // The label takes 7 columns and the name 25; a longer name is not cut but pushes later fields
  // right.
  PadTo(line, 7 + 25);
  line += " Access: " + RightAligned(v.accessLevel, 3);
  line += "/" + RightAligned(v.secondLevel, 3);
  PadTo(line, 50);
  line += "Time: " + std::to_string(v.elapsedMinutes) + "/" + RightAligned(v.timeLimit, 4);
  line += " Node " + std::to_string(v.node);
  if (v.node < 10) line += ' ';
  line += ' ';
  line += v.flags.s ? "S" : "s";
  line += v.flags.a ? "A" : "a";
  line += v.flags.c ? "C" : "c";
  line += v.flags.nl ? "Nl" : "nl";
  line += v.flags.i ? "I" : " ";
  if (line.size() > kStatusLineWidth) line.resize(kStatusLineWidth);
  return line;
}

std::int16_t ElapsedMinutes(ClockTime now, ClockTime logon) {
  int d = (now.hour * 60 + now.minute) - (logon.hour * 60 + logon.minute);
  // Log-on at 23:50 and now 00:10 gives 10 - 1430 = -1420, and adding a day's 1440 minutes makes
  // 20.
  if (d < 0) d += 1440;
  return static_cast<std::int16_t>(d);
}

}  // namespace dialdex::host
