#pragma once
// The colours both programs draw their bars and fields in, named by what
// they are for: the one place each is chosen. PC colour numbers, text on
// background; an attribute byte is background * 16 + text.
#include <cstdint>

namespace dialdex::toolkit {

struct ColourPair {
  int text;
  int background;
  constexpr std::uint8_t Attribute() const { return static_cast<std::uint8_t>(background * 16 + text); }
};

// Plain text on the black screen, notes included: the colours the screen
// steps leave set.
inline constexpr ColourPair kPlainText{15, 0};

// The command bar: its words, each word's first letter, and the chosen word.
inline constexpr ColourPair kBarWord{15, 0};
inline constexpr int kBarHotLetter = 10;
inline constexpr ColourPair kBarChosen{15, 1};

// Every field a caller or the sysop types in, and the same field while Ins
// is on.
inline constexpr ColourPair kTypingField{15, 1};
inline constexpr ColourPair kInsertField{15, 1};

// The configuration program's labels beside its fields.
inline constexpr int kConfigLabel = 10;

}  // namespace dialdex::toolkit
