#pragma once
// Which cursor or editing key an escape sequence is: one table for the CSI
// (ESC [) and SS3 (ESC O) forms alike, so a key is mapped in one place. A
// sequence found in no row is a key the programs do not know.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal/keys.h"

namespace dialdex::platform {

struct KeyRow {
  char final;         // the sequence's last byte
  int number;         // for '~', the first parameter (ESC [ 3 ~); 0 for a letter
  std::uint8_t scan;  // the scan code the programs read
  bool ss3;           // also sent as ESC O <final>
};

inline constexpr KeyRow kKeyRows[] = {
    {'A', 0, scan::kUp, true},    {'B', 0, scan::kDown, true}, {'C', 0, scan::kRight, true},
    {'D', 0, scan::kLeft, true},  {'H', 0, scan::kHome, true}, {'F', 0, scan::kEnd, true},
    {'K', 0, scan::kEnd, false},  // End on BBS terminals
    {'@', 0, scan::kIns, false},  {'~', 1, scan::kHome, false}, {'~', 7, scan::kHome, false},
    {'~', 2, scan::kIns, false},  {'~', 3, scan::kDel, false},  {'~', 4, scan::kEnd, false},
    {'~', 8, scan::kEnd, false},  {'~', 5, scan::kPgUp, false}, {'~', 6, scan::kPgDn, false},
};

// ESC [ <params> <final>, params being what came between (digits and ';').
// A letter final ignores them (ESC [ 1 ; 5 C, with a modifier, is still
// Right); for '~' the first parameter says which key, a modifier after ';'
// does not matter.
constexpr std::optional<std::uint8_t> CsiKey(char final, std::string_view params) {
  int number = 0;
  if (final == '~') {
    for (char c : params) {
      if (c == ';') break;
      number = number * 10 + (c - '0');
      if (number > 99) return std::nullopt;
    }
    if (number == 0) return std::nullopt;
  }
  for (const KeyRow& row : kKeyRows) {
    if (row.final == final && row.number == number) return row.scan;
  }
  return std::nullopt;
}

// ESC O <final>: the cursor keys in application mode, Home and End.
constexpr std::optional<std::uint8_t> Ss3Key(char final) {
  for (const KeyRow& row : kKeyRows) {
    if (row.ss3 && row.final == final) return row.scan;
  }
  return std::nullopt;
}

}  // namespace dialdex::platform
