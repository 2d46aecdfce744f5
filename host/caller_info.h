#pragma once
// What the door learns of its caller from the host, as one value: who the
// caller is, what they may do, how long they may stay, and how the status
// line shows it. Every host source fills this and nothing else.
#include <cstdint>
#include <string>

namespace dialdex::host {

struct ClockTime {
  int hour = 0;
  int minute = 0;
  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

struct HostFlags {
  bool s = false, a = false, c = false, nl = false, i = false;
  friend bool operator==(const HostFlags&, const HostFlags&) = default;
};

struct CallerInfo {
  bool named = false;  // the host could name the caller: without it no status line and no limit
  std::string name;    // as the host stores it, no change of case
  // The host could not tell who is calling (a board open to strangers): the
  // name is shown and stored, but owns no entry when Edit and Kill decide.
  bool anonymous = false;
  std::int16_t accessLevel = 0;
  std::int16_t secondLevel = 0;
  bool sufficientAccess = false;  // accessLevel reaches the door's kill access
  ClockTime logonTime;
  std::int16_t timeLimit = 0;       // minutes from logonTime
  std::int16_t elapsedMinutes = 0;  // at the last reading of the clock
  std::string boardName;            // at full stored length
  bool ansi = true;
  std::int16_t node = 0;
  // Bits a second the host gives for the caller's line; 0: not known (a
  // local caller), and never a reason to hold the caller's pictures.
  std::int32_t lineSpeed = 0;
  std::uint8_t statusFg = 15;
  std::uint8_t statusBg = 1;
  HostFlags flags;

  int MinutesLeft() const { return timeLimit - elapsedMinutes; }
  friend bool operator==(const CallerInfo&, const CallerInfo&) = default;
};

}  // namespace dialdex::host
